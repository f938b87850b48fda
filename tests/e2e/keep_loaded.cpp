// Preloaded into the program under the sanitizers: libraries stay loaded to the end, so that
// the leak report can name the library that holds each block. Qt unloads its plugins, and
// the libraries they brought, before the report is made, which would leave blocks of theirs
// unnamed or, held by a library's globals, seemingly leaked.
extern "C" int dlclose(void*)
{
    return 0;
}
