// The pointer and the keys: which corner a press picks and where a drag takes it, the arrow
// keys, Esc, Undo and Redo, each against what the pointer alone makes of the same move.
#include "Unit1Support.h"

#include <QAccessible>
#include <QTest>
#include <QWindow>

namespace {

// The panel of a fresh window that the pointer alone took through the script, drawn with
// the keyboard handed back to the button (a press on a handle gives the panel the keyboard).
QImage RenderedAfterPointer(const QString& script)
{
    // A window of its own, destroyed on return; the QImage outlives it, so the caller can compare
    // it with a panel that has a different history.
    auto form = MakeForm();
    // QVERIFY needs a function that returns void, so a failure here gives a null image instead;
    // both callers check isNull() before they compare.
    TMyPanel* panel = ShowLaidOut(*form);
    if (!panel)
        return {};
    Play(*panel, script);
    form->Button1->setFocus();
    return Render(*panel);
}

} // namespace

// Qt Test runs a slot once for each row of the slot named the same with _data added, so the names
// of a pair must change together, or QFETCH finds no columns.
class tst_Unit1 : public Unit1Test {
    Q_OBJECT
private slots:
    void pointerRules_data();
    void pointerRules();
    void releaseOutsideEndsAnyDrag_data();
    void releaseOutsideEndsAnyDrag();
    void keyboardMovesCorners_data();
    void keyboardMovesCorners();
    void oneCornerUnderTheHand_data();
    void oneCornerUnderTheHand();
    void undoOfResetBringsBackTheShape();
};

void tst_Unit1::pointerRules_data()
{
    QTest::addColumn<QString>("script");
    // The corner held when the script ends, or -1 for none.
    QTest::addColumn<int>("dragged");
    QTest::addColumn<bool>("laidOut");
    // The corner whose place is compared with `at`. Where nothing is dragged, it is one that must
    // have stayed, or have been laid out again.
    QTest::addColumn<int>("corner");
    QTest::addColumn<QPoint>("at");

    // The hit square of the corner at (214, 141): x 210..217, y 137..144.
    QTest::newRow("hit: top-left edge") << "paint; down L 210 137" << 0 << true << 0 << QPoint(214, 141);
    QTest::newRow("hit: bottom-right edge") << "paint; down L 217 144" << 0 << true << 0 << QPoint(214, 141);
    // The misses lie one pixel past each edge. The square runs from 4 below the corner's
    // coordinate to 3 above it, so 214 gives 210 to 217 and is not symmetric about the corner.
    QTest::newRow("miss: x 209") << "paint; down L 209 141" << -1 << true << 0 << QPoint(214, 141);
    QTest::newRow("miss: x 218") << "paint; down L 218 141" << -1 << true << 0 << QPoint(214, 141);
    QTest::newRow("miss: y 136") << "paint; down L 214 136" << -1 << true << 0 << QPoint(214, 141);
    QTest::newRow("miss: y 145") << "paint; down L 214 145" << -1 << true << 0 << QPoint(214, 141);
    QTest::newRow("corner 3") << "paint; down L 643 424; move 700 500" << 3 << true << 3 << QPoint(700, 500);
    // The press is 3 pixels right of and below corner 3 at (643, 424), still inside its square.
    // Moving to that same point must bring the corner there: the distance between the press and
    // the corner is not kept.
    QTest::newRow("first move snaps to the pointer")
        << "paint; down L 646 427; move 646 427" << 3 << true << 3 << QPoint(646, 427);
    QTest::newRow("right button drags") << "paint; down R 643 141; move 700 100" << 1 << true << 1 << QPoint(700, 100);
    QTest::newRow("middle button drags") << "paint; down M 214 424; move 100 500" << 2 << true << 2 << QPoint(100, 500);
    QTest::newRow("modifier keys do not matter") << "paint; down+ L 214 141; move 20 30" << 0 << true << 0 << QPoint(20, 30);
    // Corner 1 is dropped exactly on corner 0, so the second press hits both squares and must pick
    // 0.
    QTest::newRow("lower index wins on one spot")
        << "paint; down L 643 141; move 214 141; up L 214 141; down L 214 141; move 300 300" << 0 << true << 0
        << QPoint(300, 300);
    QTest::newRow("press elsewhere picks nothing")
        << "paint; down L 400 300; move 500 350" << -1 << true << 0 << QPoint(214, 141);
    QTest::newRow("second press elsewhere keeps the drag")
        << "paint; down L 214 141; down R 400 300; move 230 150" << 0 << true << 0 << QPoint(230, 150);
    // The left button is still down here, yet a release of either button ends the drag, so the
    // last move must leave corner 0 where it was.
    QTest::newRow("second button's release ends the drag")
        << "paint; down L 214 141; down R 400 300; up R 400 300; move 250 160" << -1 << true << 0 << QPoint(214, 141);
    QTest::newRow("second press on a handle switches")
        << "paint; down L 214 141; down R 643 424; move 600 400" << 3 << true << 3 << QPoint(600, 400);
    // Qt delivers the second press of a double-click as a double-click event, not as a press, so
    // that event has to pick a handle too.
    QTest::newRow("double-click picks again")
        << "paint; down L 214 141; up L 214 141; double L 214 141; move 260 170" << 0 << true << 0 << QPoint(260, 170);
    QTest::newRow("release ends the drag") << "paint; down L 214 141; up L 214 141; move 260 170" << -1 << true << 0
                                           << QPoint(214, 141);
    QTest::newRow("release without a drag") << "paint; up M 1 1" << -1 << true << 3 << QPoint(643, 424);
    // Before the layout the corners are all at (0, 0), so this press would hit corner 0 if the
    // layout were not checked first.
    QTest::newRow("press before the first paint") << "down L 0 0; move 50 50" << -1 << false << 0 << QPoint(0, 0);
    // Reset drops the layout but leaves the old coordinates until the next paint. The press is
    // right on the old corner 0 and must still pick nothing.
    QTest::newRow("press after Reset, before the repaint")
        << "paint; reset; down L 214 141; move 50 50" << -1 << false << 0 << QPoint(214, 141);
    QTest::newRow("Reset when idle lays out afresh")
        << "paint; down L 214 141; move 20 20; up L 20 20; reset; paint" << -1 << true << 0 << QPoint(214, 141);
    // No release comes before the last move, so it is the Reset that must have let go of the
    // corner; otherwise it would end at (300, 200).
    QTest::newRow("Reset during a drag ends it")
        << "paint; down L 214 141; move 20 20; reset; paint; move 300 200" << -1 << true << 0 << QPoint(214, 141);
    QTest::newRow("no clamping: negative") << "paint; down L 214 141; move -500 -600" << 0 << true << 0 << QPoint(-500, -600);
    QTest::newRow("no clamping: far beyond") << "paint; down L 643 424; move 100000 5" << 3 << true << 3 << QPoint(100000, 5);
    // The release at (0, 0) does not move the corner: it stays where the last move took it, and
    // the next press must find it there.
    QTest::newRow("a handle left far away can be picked there")
        << "paint; down L 643 424; move 2000000000 -2000000000; up L 0 0; down L 2000000000 -2000000000; move 7 8" << 3 << true
        << 3 << QPoint(7, 8);
}

void tst_Unit1::pointerRules()
{
    QFETCH(QString, script);
    QFETCH(int, dragged);
    QFETCH(bool, laidOut);
    QFETCH(int, corner);
    QFETCH(QPoint, at);
    const auto form = MakeForm();
    // The panel is not laid out yet, which the rows that press before the first paint depend on.
    // Scripts that need the corners in place begin with "paint".
    TMyPanel* panel = PanelOf(*form);
    QVERIFY(panel);
    QCOMPARE(panel->DraggedCorner(), -1);
    Play(*panel, script);
    QCOMPARE(panel->DraggedCorner(), dragged);
    QCOMPARE(panel->IsLaidOut(), laidOut);
    QCOMPARE(Corner(*panel, corner), at);
}

void tst_Unit1::releaseOutsideEndsAnyDrag_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("left") << Qt::LeftButton;
    QTest::newRow("right") << Qt::RightButton;
    QTest::newRow("middle") << Qt::MiddleButton;
}

void tst_Unit1::releaseOutsideEndsAnyDrag()
{
    QFETCH(Qt::MouseButton, button);
    const auto form = MakeForm();
    TMyPanel* panel = ShowLaidOut(*form);
    QVERIFY(panel);
    // The events go to the window, so Qt has to route them: while a button is held, the widget
    // that was pressed gets the moves and the release, even outside its bounds.
    QWindow* window = form->windowHandle();
    const QPoint offset = panel->pos();
    QTest::mousePress(window, button, {}, offset + designedCorners[1]);
    // Above the panel's top edge: with the panel at (5, 35) in the form, this is (295, -25) in its
    // own coordinates.
    QTest::mouseMove(window, QPoint(300, 10));
    QCOMPARE(Corner(*panel, 1), QPoint(300, 10) - offset);
    QTest::mouseRelease(window, button, {}, QPoint(300, 10));
    // If the release were lost, the drag would go on and the move below would take corner 1 to
    // (400, 300).
    QCOMPARE(panel->DraggedCorner(), -1);
    // Back over the panel with no button held, the corner stays.
    QTest::mouseMove(window, offset + QPoint(400, 300));
    QCOMPARE(Corner(*panel, 1), QPoint(300, 10) - offset);
}

void tst_Unit1::keyboardMovesCorners_data()
{
    QTest::addColumn<QString>("keys"); // from the button, which has the keyboard at first
    QTest::addColumn<int>("corner");
    // The sum of the arrow steps: 1 pixel for a plain arrow, 10 with Shift.
    QTest::addColumn<QPoint>("by");
    QTest::newRow("Tab in: the upper-left corner, a pixel right") << "Tab Right" << 0 << QPoint(1, 0);
    QTest::newRow("Tab to the upper-right, ten down") << "Tab Tab Shift+Down" << 1 << QPoint(0, 10);
    QTest::newRow("Shift+Tab in: the lower-right, up and left") << "Shift+Tab Left Up" << 3 << QPoint(-1, -1);
    // Three Tabs reach corner 2 and Shift+Tab goes back to 1; the arrows then add 10 + 10 - 1 =
    // 19.
    QTest::newRow("Tab to the lower-left, back to the upper-right")
        << "Tab Tab Tab Shift+Tab Shift+Right Shift+Right Left" << 1 << QPoint(19, 0);
    QTest::newRow("Tab to the last corner, down") << "Tab Tab Tab Tab Down" << 3 << QPoint(0, 1);
    QTest::newRow("Tab to the upper-right, Shift+Tab back to the first") << "Tab Tab Shift+Tab Shift+Down" << 0 << QPoint(0, 10);
}

// The arrow keys move the corner that Tab selects as a pointer would: once the keyboard has
// left the panel, it shows what a fresh window shows after the same move by the pointer.
void tst_Unit1::keyboardMovesCorners()
{
    QFETCH(QString, keys);
    QFETCH(int, corner);
    QFETCH(QPoint, by);
    auto byKeys = MakeForm();
    TMyPanel* panel = ShowLaidOut(*byKeys);
    QVERIFY(panel);
    // The key lists count their Tabs from the button, so a different starting focus would select
    // another corner.
    QVERIFY(byKeys->Button1->hasFocus());
    PressKeys(keys);
    QVERIFY(panel->Focused());
    QCOMPARE(panel->SelectedCorner(), corner);
    // What assistive tools read: the panel's item that has the keyboard names the corner
    // and shows where it is.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(panel);
    QCOMPARE(accessible->text(QAccessible::Name), QString("透視変形の楕円"));
    QAccessibleInterface* item = accessible->focusChild();
    QVERIFY(item);
    // The panel's accessible children are in corner order, so an item's index is its corner.
    QCOMPARE(accessible->indexOfChild(item), corner);
    QVERIFY(item->state().focused);
    const QString cornerNames[4] = {"左上の角", "右上の角", "左下の角", "右下の角"};
    const QPoint at = designedCorners[corner] + by;
    QCOMPARE(item->text(QAccessible::Name), cornerNames[corner]);
    // For the first row, (214, 141) moved by (1, 0), the text is "215, 141".
    QCOMPARE(item->text(QAccessible::Value), QString("%1, %2").arg(at.x()).arg(at.y()));
    // Tab on from the last corner, or Shift+Tab back from the first, leaves for the button.
    for (int left = 3 - corner; left > 0; --left)
        PressKeys("Tab");
    // The loop above has stopped on corner 3, after two Tabs if it began on corner 1; this Tab is
    // the one that leaves the panel.
    PressKeys("Tab");
    QVERIFY(byKeys->Button1->hasFocus());
    QCOMPARE(accessible->text(QAccessible::Name), QString("透視変形の楕円"));
    QVERIFY(!accessible->focusChild());
    // The other three are checked too, since the Tabs passed through some of them and must not
    // have moved them.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(Corner(*panel, i), i == corner ? at : designedCorners[i]);

    const QPoint from = designedCorners[corner];
    // arg() replaces each occurrence of a marker, so %3 and %4 fill both the move and the release.
    // The first row gives "down L 214 141; move 215 141; up L 215 141".
    const QImage byPointer =
        RenderedAfterPointer(QString("down L %1 %2; move %3 %4; up L %3 %4").arg(from.x()).arg(from.y()).arg(at.x()).arg(at.y()));
    QVERIFY(!byPointer.isNull());
    QCOMPARE(Render(*panel), byPointer);
}

void tst_Unit1::oneCornerUnderTheHand_data()
{
    QTest::addColumn<QString>("script"); // from the button, which has the keyboard at first
    QTest::addColumn<int>("selected");
    QTest::addColumn<QList<QPoint>>("moved"); // each corner's move from the layout

    const QPoint none;
    // Takes corner 3 from (643, 424) to (600, 400), the (-43, -24) in the rows below. The closing
    // semicolon lets a row append more steps.
    const QString dragged = "down L 643 424; move 600 400; up L 600 400; ";
    QTest::newRow("press on a handle, then an arrow moves that corner")
        << "down L 643 424; up L 643 424; key Right" << 3 << QList{none, none, none, QPoint(1, 0)};
    QTest::newRow("Tab in, a press on another handle, Shift+arrow")
        << "key Tab; down M 643 141; up M 643 141; key Shift+Down" << 1 << QList{none, QPoint(0, 10), none, none};
    // If the arrows counted during the drag, they would add (3, 10) to the corner's move.
    QTest::newRow("arrows during a drag do nothing")
        << "key Tab; down L 643 424; move 600 400; key Right Right Right Shift+Down; up L 600 400" << 3
        << QList{none, none, none, QPoint(-43, -24)};
    QTest::newRow("Esc during a drag: back, and the release and moves after it do nothing")
        << "down L 643 424; move 600 400; key Esc; move 500 300; up L 500 300; move 400 200; key Ctrl+Z" << 3
        << QList{none, none, none, none};
    QTest::newRow("Esc then arrows move the corner from where it began")
        << "down R 214 424; move 100 500; key Esc; key Up; up R 100 500" << 2 << QList{none, none, QPoint(0, -1), none};
    QTest::newRow("undo of a drag") << dragged + "key Ctrl+Z" << 3 << QList{none, none, none, none};
    QTest::newRow("redo of a drag by Ctrl+Shift+Z")
        << dragged + "key Ctrl+Z Ctrl+Shift+Z" << 3 << QList{none, none, none, QPoint(-43, -24)};
    QTest::newRow("redo of a drag by Ctrl+Y") << dragged + "key Ctrl+Z Ctrl+Y" << 3 << QList{none, none, none, QPoint(-43, -24)};
    // Arrow presses in a row on one corner make one undo step: the whole (2, 10) goes back with a
    // single Ctrl+Z.
    QTest::newRow("undo of an arrow run, one step")
        << "key Tab Right Right Shift+Down Ctrl+Z" << 0 << QList{none, none, none, none};
    // The Tab between the runs starts a new step, so the undo takes back corner 1's two pixels and
    // leaves corner 0 at (2, 0).
    QTest::newRow("undo of a run on the next corner alone")
        << "key Tab Right Right Tab Down Down Ctrl+Z" << 1 << QList{QPoint(2, 0), none, none, none};
    QTest::newRow("redo of an arrow run") << "key Tab Right Shift+Down Ctrl+Z Ctrl+Y" << 0
                                          << QList{QPoint(1, 10), none, none, none};
    QTest::newRow("two changes undone, then redone in order") << "down L 214 141; move 220 150; up L 220 150; " + dragged
            + "key Ctrl+Z Ctrl+Z Ctrl+Y Ctrl+Y" << 3 << QList{QPoint(6, 9), none, none, QPoint(-43, -24)};
    QTest::newRow("undo of a Reset") << dragged + "reset; paint; key Ctrl+Z" << 3 << QList{none, none, none, QPoint(-43, -24)};
    // The last paint is needed because a Reset leaves the layout to the next paint.
    QTest::newRow("redo of a Reset") << dragged + "reset; paint; key Ctrl+Z Ctrl+Y; paint" << 3 << QList{none, none, none, none};
    // If the redo survived the new drag, Ctrl+Y would bring corner 0's (6, 9) back.
    QTest::newRow("a change after an undo drops the redo") << "down L 214 141; move 220 150; up L 220 150; key Ctrl+Z; " + dragged
            + "key Ctrl+Y" << 3 << QList{none, none, none, QPoint(-43, -24)};
    QTest::newRow("undo after a dropped redo takes back the new change only")
        << "down L 214 141; move 220 150; up L 220 150; key Ctrl+Z; " + dragged + "key Ctrl+Y Ctrl+Z Ctrl+Z" << 3
        << QList{none, none, none, none};
    // An undo allowed here would take back the finished drag of corner 0. Instead both changes
    // stand, and corner 3 ends at (610, 410), a move of (-33, -14).
    QTest::newRow("undo during a drag does nothing")
        << "down L 214 141; move 220 150; up L 220 150; down L 643 424; move 600 400; key Ctrl+Z; move 610 410; up L 610 410" << 3
        << QList{QPoint(6, 9), none, none, QPoint(-33, -14)};
    QTest::newRow("Reset during a drag ends it")
        << "down L 643 424; move 600 400; reset; paint; move 500 300; up L 500 300" << 3 << QList{none, none, none, none};
    // A Reset in mid-drag leaves two steps to undo, the drag so far and then the Reset. One undo
    // returns to (600, 400); the row after this one undoes both.
    QTest::newRow("undo after a Reset during a drag: the Reset, then the drag")
        << "down L 643 424; move 600 400; reset; paint; move 500 300; up L 500 300; key Ctrl+Z" << 3
        << QList{none, none, none, QPoint(-43, -24)};
    QTest::newRow("undo after a Reset during a drag, twice")
        << "down L 643 424; move 600 400; reset; paint; move 500 300; up L 500 300; key Ctrl+Z Ctrl+Z" << 3
        << QList{none, none, none, none};
}

// The mouse and the keyboard share one selected corner, which a press on a handle selects
// and the keys then move; Esc cancels a drag, and Undo and Redo take changes back and bring
// them again. The panel then shows what a fresh window shows with its corners dragged to
// the same places.
void tst_Unit1::oneCornerUnderTheHand()
{
    QFETCH(QString, script);
    QFETCH(int, selected);
    QFETCH(QList<QPoint>, moved);
    auto form = MakeForm();
    TMyPanel* panel = ShowLaidOut(*form);
    QVERIFY(panel);
    // Qt gives a widget the keyboard only while its window is active, so the key steps must wait
    // for that.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    Play(*panel, script);
    QCOMPARE(panel->DraggedCorner(), -1);
    QVERIFY(panel->Focused());
    QCOMPARE(panel->SelectedCorner(), selected);
    // Assistive tools must be told of the same corner, whether a press or a key selected it.
    QCOMPARE(panel->AccessibleFocus(), selected);
    QString drags;
    for (int i = 0; i < 4; ++i) {
        // The drags are replayed in corner order from the designed places. In a new row, a moved
        // corner must not end on the designed place of a later moved one: the lower index wins a
        // shared spot, and the replay would pick the wrong corner.
        const QPoint from = designedCorners[i], to = from + moved[i];
        QCOMPARE(Corner(*panel, i), to);
        // Unmoved corners are left out, so a row that ends where it began compares with an
        // untouched layout.
        if (to != from)
            drags += QString("down L %1 %2; move %3 %4; up L %3 %4;").arg(from.x()).arg(from.y()).arg(to.x()).arg(to.y());
    }
    form->Button1->setFocus();
    const QImage byPointer = RenderedAfterPointer(drags);
    QVERIFY(!byPointer.isNull());
    QCOMPARE(Render(*panel), byPointer);
}

// Undo of a Reset brings back the shape laid out before it, not one for the panel's new
// size, and the window shows what a full paint shows.
void tst_Unit1::undoOfResetBringsBackTheShape()
{
    auto form = MakeForm();
    TMyPanel* panel = ShowLaidOut(*form);
    QVERIFY(panel);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    Play(*panel, "down L 643 424; move 700 480; up L 700 480");
    form->resize(1000, 700);
    // The new size may reach the panel some time after the call, so it is polled. The panel is 10
    // pixels narrower than the form: 1000 - 10 = 990.
    QTRY_COMPARE(panel->Width(), 990);
    Settle();
    // The enlarged panel still with its old corners: resizing alone does not lay them out again.
    const QImage before = Render(*panel);
    // Called directly, with no press on the button that could take the keyboard from the panel
    // before Ctrl+Z.
    form->Button1Click(nullptr);
    Settle();
    // The Reset lays out for the new size: a quarter of 990 x 660, rounded down, is (247, 165).
    // This proves that the shape really changed before the undo.
    QCOMPARE(Corner(*panel, 0), QPoint(247, 165));
    PressKeys("Ctrl+Z");
    Settle();
    for (int i = 0; i < 3; ++i)
        QCOMPARE(Corner(*panel, i), designedCorners[i]);
    QCOMPARE(Corner(*panel, 3), QPoint(700, 480));
    QCOMPARE(Shown(*form, *panel), FullPaint(*form, *panel));
    QCOMPARE(Render(*panel), before);
}

// The other test file has its own tst_Unit1 and main(), so the two must be built as separate
// programs. The .moc is included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_Unit1)
#include "tst_unit1_input.moc"
