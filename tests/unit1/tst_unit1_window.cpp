// The window: made from its design, placed on its screen, resized, shut down, and laid out
// for the size a desktop first gives it.
#include "Unit1Support.h"

#include <QAccessible>
#include <QPointer>
#include <QScreen>
#include <QTest>

class tst_Unit1 : public Unit1Test {
    Q_OBJECT
private slots:
    void windowFromDesign();
    void resizeThenReset();
    void formOwnsPanelAndShutdownComesLast();
    void firstLayoutForTheShownSize_data();
    void firstLayoutForTheShownSize();
};

void tst_Unit1::windowFromDesign()
{
    const auto form = MakeForm();
    QCOMPARE(QString::fromStdU16String(form->Caption()), QString("GDI+ Warp  マウス操作による領域設定"));
    QCOMPARE(form->ClientWidth(), 869);
    QCOMPARE(form->ClientHeight(), 607);
    const Qt::WindowFlags flags = form->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(form->Color(), clBtnFace);

    QVERIFY(form->Button1);
    QCOMPARE(form->Button1->geometry(), QRect(8, 3, 75, 25));
    QCOMPARE(form->Button1->text(), QString("リセット"));
    QCOMPARE(form->Button1->font().pixelSize(), 12);
    const QString family = QFontInfo(form->Button1->font()).family();
    QVERIFY2(QStringList({"IPAPGothic", "VL PGothic", "Noto Sans CJK JP", "IPAGothic"}).contains(family), qPrintable(family));

    TMyPanel* panel = PanelOf(*form);
    QVERIFY(panel);
    QCOMPARE(panel->parentWidget(), form.get());
    QCOMPARE(panel->geometry(), QRect(5, 35, 859, 567));
    QCOMPARE(panel->Anchors(), (TAnchors{akLeft, akTop, akRight, akBottom}));
    QCOMPARE(panel->Color(), clWhite);
    QVERIFY(!panel->ParentBackground());
    QVERIFY(!panel->IsLaidOut());

    // Assistive tools name the panel and say what it is for.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(panel);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), QString("透視変形の楕円"));
    QVERIFY(accessible->text(QAccessible::Description).contains("ドラッグ"));
    QVERIFY(panel->TabStop());
    // The window shows to assistive tools as a window, not as a plain pane.
    QCOMPARE(QAccessible::queryAccessibleInterface(form.get())->role(), QAccessible::Window);
    QVERIFY(QAccessible::queryAccessibleInterface(form->Button1)->actionInterface()->actionNames().contains("Press"));

    QCOMPARE(form->minimumSize(), QSize(200, 150));
}

void tst_Unit1::resizeThenReset()
{
    const auto form = MakeForm();
    TMyPanel* panel = ShowLaidOut(*form);
    QVERIFY(panel);
    form->resize(969, 707);
    QCOMPARE(panel->geometry(), QRect(5, 35, 959, 667));
    panel->Repaint();
    QCOMPARE(Corner(*panel, 3), designedCorners[3]);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QVERIFY(!panel->IsLaidOut());
    QTRY_VERIFY(panel->IsLaidOut());
    QCOMPARE(Corner(*panel, 0), QPoint(239, 166));
    QCOMPARE(Corner(*panel, 3), QPoint(718, 499));

    // Shrunk as far as it goes, the window keeps the button whole and a panel to drag in.
    form->resize(1, 1);
    QCOMPARE(form->size(), QSize(200, 150));
    QCOMPARE(panel->geometry(), QRect(5, 35, 190, 110));
}

void tst_Unit1::formOwnsPanelAndShutdownComesLast()
{
    auto form = MakeForm();
    QPointer<QWidget> panel = PanelOf(*form);
    Render(*PanelOf(*form));
    QCOMPARE(GdiplusLiveObjects(), 1);
    QCOMPARE(GdiplusShutdown(token), ObjectBusy);
    form.reset();
    QVERIFY(panel.isNull());
    QCOMPARE(GdiplusLiveObjects(), 0);
    QCOMPARE(GdiplusShutdown(token), Ok);
    GdiplusStartupInput input;
    QCOMPARE(GdiplusStartup(&token, &input, nullptr), Ok);
}

void tst_Unit1::firstLayoutForTheShownSize_data()
{
    QTest::addColumn<QString>("before"); // what the panel plays before the window is active
    QTest::addColumn<QSize>("given");    // the window's size as it first becomes active
    QTest::addColumn<bool>("laidOutAgain");
    QTest::newRow("untouched") << "paint" << QSize(1069, 807) << true;
    QTest::newRow("untouched, only taller") << "paint" << QSize(869, 807) << true;
    QTest::newRow("untouched, only wider") << "paint" << QSize(1069, 607) << true;
    QTest::newRow("a corner dragged") << "paint; down L 214 141; move 220 150; up L 220 150" << QSize(1069, 807) << false;
    QTest::newRow("Reset") << "paint; reset; paint" << QSize(1069, 807) << false;
}

// A tiling desktop may size the window only after its first paint: a first layout made
// before the window was first active, untouched since, is made for the size the window has
// when it becomes active. After that, or once touched, a resize keeps the shape.
void tst_Unit1::firstLayoutForTheShownSize()
{
    QFETCH(QString, before);
    QFETCH(QSize, given);
    QFETCH(bool, laidOutAgain);
    auto form = MakeForm();
    TMyPanel* panel = PanelOf(*form);
    Play(*panel, before);
    const std::array<TGPPointF, 4> first = panel->Corners();
    // The desktop's size, given as the window shows.
    form->resize(given);
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    Render(*panel);
    // The panel keeps 5 pixels from the form's sides and bottom and 35 from its top; the
    // layout's upper-left corner is a quarter of its way across and down.
    const QPoint tiled((given.width() - 10) / 2 / 2, (given.height() - 40) / 2 / 2);
    QCOMPARE(Corner(*panel, 0), laidOutAgain ? tiled : QPoint(int(first[0].X), int(first[0].Y)));
    // A size the user gives it later keeps the shape.
    const std::array<TGPPointF, 4> shown = panel->Corners();
    form->resize(900, 650);
    QTRY_COMPARE(panel->Width(), 890);
    Render(*panel);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(Corner(*panel, i), QPoint(int(shown[std::size_t(i)].X), int(shown[std::size_t(i)].Y)));
}

QTEST_MAIN(tst_Unit1)
#include "tst_unit1_window.moc"
