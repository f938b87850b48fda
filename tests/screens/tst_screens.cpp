// The main window opens centred on the primary screen, frame and all, wherever that screen
// lies among others; as large as fits on a primary screen too small for its design; and at
// its least size with its upper left corner on the screen's where even that does not fit.
// Each row is a layout of screens on the offscreen platform, which takes its screens once,
// when it starts: a row runs this executable again with `--opened` on the row's layout, and
// it writes where the window opened.
#include "WindowSupport.h"

#include "classlib/Application.h"
#include "drawing/GdiplusBase.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>

namespace {

struct Screen {
    QRect native; // in device pixels
    double ratio;
};
using Layout = QList<Screen>;

// The offscreen platform makes its screens in the order of their names, and the first it
// makes is the primary one: the first screen of a layout is named first.
QByteArray LayoutJson(const Layout& layout)
{
    QJsonArray screens;
    for (qsizetype i = 0; i < layout.size(); ++i) {
        const Screen& s = layout[i];
        screens.append(QJsonObject{{"name", QString("screen%1").arg(i)},
                                   {"x", s.native.x()},
                                   {"y", s.native.y()},
                                   {"width", s.native.width()},
                                   {"height", s.native.height()}});
    }
    return QJsonDocument(QJsonObject{{"screens", screens}}).toJson();
}

// Each screen's scale, in their order, as a user sets them for X11.
QString ScaleFactors(const Layout& layout)
{
    QStringList factors;
    for (const Screen& s : layout)
        factors.append(QString::number(s.ratio));
    return factors.join(';');
}

QJsonArray RectJson(const QRect& r)
{
    return {r.x(), r.y(), r.width(), r.height()};
}

QRect RectOf(const QJsonValue& value)
{
    const QJsonArray a = value.toArray();
    return {a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt()};
}

// The child's part: the main window shown, and where it opened, as one line of JSON.
int WriteWhereOpened(int argc, char* argv[])
{
    GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (GdiplusStartup(&token, &input, nullptr) != Ok)
        return 1;
    int status = 1;
    {
        QApplication qt(argc, argv);
        TApplication application("tst_screens");
        application.Initialize();
        TForm1 form(nullptr);
        form.AfterConstruction();
        form.show();
        if (QTest::qWaitForWindowExposed(&form)) {
            Settle();
            const QJsonObject opened{{"primary", RectJson(QGuiApplication::primaryScreen()->geometry())},
                                     {"frame", RectJson(form.frameGeometry())},
                                     {"client", RectJson(form.geometry())},
                                     {"onPrimary", form.screen() == QGuiApplication::primaryScreen()}};
            std::printf("%s\n", QJsonDocument(opened).toJson(QJsonDocument::Compact).constData());
            status = 0;
        }
    }
    GdiplusShutdown(token);
    return status;
}

} // namespace

Q_DECLARE_METATYPE(Layout)

class tst_Screens : public QObject {
    Q_OBJECT
private slots:
    void centredOnThePrimaryScreen_data();
    void centredOnThePrimaryScreen();
};

void tst_Screens::centredOnThePrimaryScreen_data()
{
    QTest::addColumn<Layout>("layout");
    // The primary screen's rectangle in logical pixels: a scaled screen keeps its origin and
    // divides its size by its ratio.
    QTest::addColumn<QRect>("primary");
    // Where the window opens, frame and all, worked out by hand from the layout: the offscreen
    // platform frames a window with 2 device pixels a side, and the design's client area is
    // 869 x 607, its least 200 x 150. Centred, an odd pixel left over lies right of it and below.
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QSize>("client");

    const QSize designed(869, 607);
    QTest::newRow("one screen") << Layout{{{0, 0, 1920, 1200}, 1}} << QRect(0, 0, 1920, 1200) << QRect(523, 294, 873, 611)
                                << designed;
    QTest::newRow("primary right of a left screen") << Layout{{{1920, 0, 1920, 1200}, 1}, {{0, 0, 1920, 1200}, 1}}
                                                    << QRect(1920, 0, 1920, 1200) << QRect(2443, 294, 873, 611) << designed;
    QTest::newRow("primary left of a right screen") << Layout{{{0, 0, 1280, 1024}, 1}, {{1280, 0, 2560, 1440}, 1}}
                                                    << QRect(0, 0, 1280, 1024) << QRect(203, 206, 873, 611) << designed;
    QTest::newRow("primary below a screen") << Layout{{{0, 1080, 1280, 1024}, 1}, {{0, 0, 1920, 1080}, 1}}
                                            << QRect(0, 1080, 1280, 1024) << QRect(203, 1286, 873, 611) << designed;
    // Above and to the right of the lower screen's left edge: the offscreen platform moves a
    // window placed at negative coordinates back on, as if no screen lay there.
    QTest::newRow("primary above a screen") << Layout{{{600, 0, 1920, 1200}, 1}, {{0, 1200, 2560, 1440}, 1}}
                                            << QRect(600, 0, 1920, 1200) << QRect(1123, 294, 873, 611) << designed;
    // Too small for the design, frame and all: the window fills it.
    QTest::newRow("primary smaller than the window, right of a large screen")
        << Layout{{{2560, 200, 800, 600}, 1}, {{0, 0, 2560, 1440}, 1}} << QRect(2560, 200, 800, 600) << QRect(2560, 200, 800, 600)
        << QSize(796, 596);
    // Too small one way only: the window shrinks that way alone.
    QTest::newRow("primary too short for the window")
        << Layout{{{0, 0, 1920, 500}, 1}} << QRect(0, 0, 1920, 500) << QRect(523, 0, 873, 500) << QSize(869, 496);
    QTest::newRow("primary too narrow for the window")
        << Layout{{{0, 0, 800, 1200}, 1}} << QRect(0, 0, 800, 1200) << QRect(0, 294, 800, 611) << QSize(796, 607);
    QTest::newRow("primary at scale 2 too small, right of one at 1")
        << Layout{{{1920, 0, 1600, 1000}, 2}, {{0, 0, 1920, 1200}, 1}} << QRect(1920, 0, 800, 500) << QRect(1920, 0, 800, 500)
        << QSize(798, 498);
    QTest::newRow("primary at 1 below one at scale 2") << Layout{{{0, 1000, 1280, 1024}, 1}, {{0, 0, 2000, 1000}, 2}}
                                                       << QRect(0, 1000, 1280, 1024) << QRect(203, 1206, 873, 611) << designed;
    // Too small for the least size: the window's upper left corner on the screen's.
    QTest::newRow("primary smaller than the least size, below and right of a screen")
        << Layout{{{1000, 500, 160, 120}, 1}, {{0, 0, 1000, 500}, 1}} << QRect(1000, 500, 160, 120) << QRect(1000, 500, 204, 154)
        << QSize(200, 150);
}

void tst_Screens::centredOnThePrimaryScreen()
{
    QFETCH(Layout, layout);
    QFETCH(QRect, primary);
    QFETCH(QRect, frame);
    QFETCH(QSize, client);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath("screens.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(LayoutJson(layout));
    file.close();

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + file.fileName());
    environment.insert("QT_SCREEN_SCALE_FACTORS", ScaleFactors(layout));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {"--opened"});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitCode(), 0);
    const QJsonObject opened = QJsonDocument::fromJson(child.readAllStandardOutput()).object();
    QCOMPARE(RectOf(opened["primary"]), primary);
    QVERIFY(opened["onPrimary"].toBool());
    QCOMPARE(RectOf(opened["frame"]), frame);
    QCOMPARE(RectOf(opened["client"]).size(), client);

    const QRect shown = RectOf(opened["frame"]);
    if (!primary.contains(frame))
        return;
    // As far from the left edge as from the right, and from the top as from the bottom, to a
    // pixel of rounding.
    QVERIFY2(std::abs((shown.left() - primary.left()) - (primary.right() - shown.right())) <= 1,
             qPrintable(QDebug::toString(shown)));
    QVERIFY2(std::abs((shown.top() - primary.top()) - (primary.bottom() - shown.bottom())) <= 1,
             qPrintable(QDebug::toString(shown)));
}

int main(int argc, char* argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "--opened") == 0)
        return WriteWhereOpened(1, argv);
    QCoreApplication application(argc, argv);
    tst_Screens test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_screens.moc"
