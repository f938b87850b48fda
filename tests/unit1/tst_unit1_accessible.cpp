// The accessible panel: what screen readers are told of the corners as they move.
#include "Unit1Support.h"

#include <QAccessible>
#include <QTest>

class tst_Unit1 : public Unit1Test {
    Q_OBJECT
private slots:
    void screenReaderHearsSettledPlaces_data();
    void screenReaderHearsSettledPlaces();
};

void tst_Unit1::screenReaderHearsSettledPlaces_data()
{
    // Played from the button, which has the keyboard at first: `during`, then `then`; after
    // each, the corner's text and the panel's last announcement ("" for none).
    QTest::addColumn<QString>("during");
    QTest::addColumn<QString>("then");
    QTest::addColumn<int>("corner");
    QTest::addColumn<QString>("heldText");
    QTest::addColumn<QStringList>("announced");
    QTest::addColumn<QPoint>("at"); // where the corner ends

    QTest::newRow("a drag: announced on release, its text kept till then")
        << "down L 643 424; move 620 410; move 600 400" << "up L 600 400" << 3 << "643, 424"
        << QStringList{"", "右下の角 600, 400"} << QPoint(600, 400);
    QTest::newRow("a drag out past the left edge")
        << "down L 214 141; move 100 141; move -1 141" << "up L -1 141" << 0 << "214, 141"
        << QStringList{"", "左上の角 -1, 141（パネルの外）"} << QPoint(-1, 141);
    QTest::newRow("a drag to the last column") << "down L 643 141; move 858 141" << "up L 858 141" << 1 << "643, 141"
                                               << QStringList{"", "右上の角 858, 141"} << QPoint(858, 141);
    QTest::newRow("a drag past the right edge") << "down L 643 141; move 859 141" << "up L 859 141" << 1 << "643, 141"
                                                << QStringList{"", "右上の角 859, 141（パネルの外）"} << QPoint(859, 141);
    QTest::newRow("a drag to the last row") << "down L 214 424; move 214 566" << "up L 214 566" << 2 << "214, 424"
                                            << QStringList{"", "左下の角 214, 566"} << QPoint(214, 566);
    QTest::newRow("a drag past the bottom edge") << "down L 214 424; move 214 567" << "up L 214 567" << 2 << "214, 424"
                                                 << QStringList{"", "左下の角 214, 567（パネルの外）"} << QPoint(214, 567);
    QTest::newRow("a drag past the top edge") << "down L 643 141; move 643 -1" << "up L 643 -1" << 1 << "643, 141"
                                              << QStringList{"", "右上の角 643, -1（パネルの外）"} << QPoint(643, -1);
    QTest::newRow("a drag back to where it began says nothing") << "down L 643 424; move 600 400; move 643 424" << "up L 643 424"
                                                                << 3 << "643, 424" << QStringList{"", ""} << QPoint(643, 424);
    QTest::newRow("Esc: the corner back, announced") << "down L 643 424; move 600 400" << "key Esc; up L 600 400" << 3
                                                     << "643, 424" << QStringList{"", "右下の角 643, 424"} << QPoint(643, 424);
    QTest::newRow("an arrow key: a new value, no announcement")
        << "key Tab" << "key Right" << 0 << "214, 141" << QStringList{"", ""} << QPoint(215, 141);
    QTest::newRow("an arrow out of the panel") << "down L 214 141; move 0 141; up L 0 141" << "key Left" << 0 << "0, 141"
                                               << QStringList{"左上の角 0, 141", "左上の角 0, 141"} << QPoint(-1, 141);
    QTest::newRow("undo of a drag: a new value")
        << "down L 643 424; move 600 400; up L 600 400" << "key Ctrl+Z" << 3 << "600, 400"
        << QStringList{"右下の角 600, 400", "右下の角 600, 400"} << QPoint(643, 424);
    QTest::newRow("the panel narrowed to leave a corner outside")
        << "down L 643 424; move 800 500; up L 800 500" << "size 700 567" << 3 << "800, 500"
        << QStringList{"右下の角 800, 500", "右下の角 800, 500"} << QPoint(800, 500);
}

// What screen readers are told of the corners: a drag's corner once the drag ends, in an
// announcement of its name and place, and its text meanwhile where the drag began (a change
// of the text is a change of value, which a screen reader says); a key's move as a new text
// alone. Each place is the corner's, and says when it lies outside the panel.
void tst_Unit1::screenReaderHearsSettledPlaces()
{
    QFETCH(QString, during);
    QFETCH(QString, then);
    QFETCH(int, corner);
    QFETCH(QString, heldText);
    QFETCH(QStringList, announced);
    QFETCH(QPoint, at);
    auto form = MakeForm();
    TMyPanel* panel = ShowLaidOut(*form);
    QVERIFY(panel);
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    const QAccessibleInterface* item = QAccessible::queryAccessibleInterface(panel)->child(corner);
    Play(*panel, during);
    QCOMPARE(item->text(QAccessible::Value), heldText);
    QCOMPARE(QString::fromStdU16String(panel->Announcement()), announced[0]);
    Play(*panel, then);
    QCOMPARE(QString::fromStdU16String(panel->Announcement()), announced[1]);
    QCOMPARE(Corner(*panel, corner), at);
    const bool inside = QRect(QPoint(0, 0), panel->size()).contains(at);
    const QString place = QString("%1, %2").arg(at.x()).arg(at.y()) + (inside ? "" : "（パネルの外）");
    QCOMPARE(item->text(QAccessible::Value), place);
}

QTEST_MAIN(tst_Unit1)
#include "tst_unit1_accessible.moc"
