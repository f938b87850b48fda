"""Reads a callgrind profile of the program and prints the calls between the layers of src/:
for each boundary (caller's layer -> callee's layer) the calls per move, and each function
called with its calls per move; then the layers reached through functions of no layer (Qt, the C++ library), as a
callback or an event reaches them.
Usage: count.py PROFILE SOURCE_ROOT MOVES"""
import collections
import re
import sys

profile, root, moves = sys.argv[1], sys.argv[2], int(sys.argv[3])
layers = ["entry", "product", "classlib", "drawing", "raster", "geometry"]


def layer(path):
    """The layer of a source file, or None for files outside src/."""
    prefix = root + "/src/"
    if not path or not path.startswith(prefix):
        return None
    rest = path[len(prefix):]
    return "entry" if rest == "Project1.cpp" else rest.split("/")[0]


# Callgrind compresses names: "(id) name" the first time, "(id)" after.
names = {"fl": {}, "fn": {}}


def named(kind, token):
    match = re.match(r"\((\d+)\)(?: (.*))?", token)
    if match.group(2) is not None:
        names[kind][match.group(1)] = match.group(2)
    return match.group(1)


file_of = {}  # function id -> id of the file it is defined in
calls = collections.Counter()  # (caller, caller's file, callee, callee's file) -> calls
current_file = current_function = callee_file = callee = None
for line in open(profile):
    key, _, value = line.rstrip("\n").partition("=")
    if key == "fl":
        current_file = named("fl", value)
    elif key in ("fi", "fe"):
        named("fl", value)
    elif key == "fn":
        current_function = named("fn", value)
        file_of.setdefault(current_function, current_file)
    elif key in ("cfl", "cfi"):
        callee_file = named("fl", value)
    elif key == "cfn":
        callee = named("fn", value)
    elif key == "calls":
        calls[(current_function, current_file, callee, callee_file)] += int(value.split()[0])
        callee_file = None


def function_layer(function, in_file=None):
    return layer(names["fl"].get(in_file or file_of.get(function, ""), ""))


def short(function):
    return re.sub(r"\(.*", "", names["fn"][function])


crossings = collections.Counter()
called = collections.defaultdict(collections.Counter)
graph = collections.defaultdict(set)
for (caller, caller_file, target, target_file), n in calls.items():
    graph[caller].add(target)
    a, b = layer(names["fl"].get(caller_file, "")), function_layer(target, target_file)
    if a and b and a != b:
        crossings[(a, b)] += n
        called[(a, b)][short(target)] += n
for (a, b), n in sorted(crossings.items(), key=lambda kv: (layers.index(kv[0][0]), layers.index(kv[0][1]))):
    each = "; ".join(f"{f} {k / moves:g}" for f, k in sorted(called[(a, b)].items()))
    print(f"{a:9} -> {b:9} {n / moves:5.1f} calls a move: {each}")

through = collections.defaultdict(set)
for (caller, caller_file, target, _), _n in calls.items():
    a = layer(names["fl"].get(caller_file, ""))
    if not a or function_layer(target):
        continue
    seen, stack = set(), [target]
    while stack:
        f = stack.pop()
        if f in seen:
            continue
        seen.add(f)
        for g in graph[f]:
            b = function_layer(g)
            if b is None:
                stack.append(g)
            elif b != a:
                through[(a, b)].add(short(g))
for (a, b), reached in sorted(through.items()):
    print(f"{a:9} => {b:9} through Qt or the C++ library: {'; '.join(sorted(reached))}")
