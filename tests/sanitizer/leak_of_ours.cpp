// Under the sanitizers: Qt's X11 platform starts (and keeps what the suppressions let pass),
// and a block of this program's own is dropped, which the leak report must still name.
#include <QGuiApplication>

namespace {

[[gnu::noinline]] void DropBlockOfOurs()
{
    int* block = new int[16];
    block[0] = 1;
}

} // namespace

int main(int argc, char* argv[])
{
    const QGuiApplication application(argc, argv);
    DropBlockOfOurs();
    return 0;
}
