// The texture file, read at every paint: changed, replaced, removed, and every kind of bad
// file in its place.
#include "Session_p.h"
#include "Unit1Support.h"
#include "reference/TextureFiles.h"

#include <QFile>
#include <QTest>

#include <cstdio>
#include <unistd.h>

class tst_Unit1 : public Unit1Test {
    Q_OBJECT
private slots:
    void textureFileChanges();
    void textureChangeShowsAtOnce_data();
    void textureChangeShowsAtOnce();
    void badTextureFile_data();
    void badTextureFile();
};

void tst_Unit1::textureFileChanges()
{
    const auto form = MakeForm();
    TMyPanel* panel = PanelOf(*form);
    const QString file = QCoreApplication::applicationDirPath() + "/502.gif";
    const auto centre = [&] { return Render(*panel).pixel(400, 300); };
    const auto handle = [&] { return Render(*panel).pixel(214 - 4, 141); };
    const QImage texture = Texture();
    QCOMPARE(centre(), texture.pixel(400 % texture.width(), 300 % texture.height()));

    QVERIFY(QFile::remove(file));
    QCOMPARE(centre(), qRgb(255, 255, 255));
    QCOMPARE(handle(), qRgb(0, 0, 0));

    QVERIFY(QFile::copy(QStringLiteral(TEXTURE_FILE), file));
    QCOMPARE(centre(), texture.pixel(400 % texture.width(), 300 % texture.height()));

    QImage magenta(3, 3, QImage::Format_RGB32);
    magenta.fill(Qt::magenta);
    QVERIFY(QFile::remove(file));
    QVERIFY(magenta.save(file, "PNG"));
    QCOMPARE(centre(), qRgb(255, 0, 255));
}

enum class Replacement { WrittenInPlace, RenamedOver, RemovedThenWritten };
Q_DECLARE_METATYPE(Replacement)
using Replacements = QList<Replacement>;

void tst_Unit1::textureChangeShowsAtOnce_data()
{
    QTest::addColumn<Replacements>("replacements");
    QTest::newRow("written in place, twice") << Replacements{Replacement::WrittenInPlace, Replacement::WrittenInPlace};
    QTest::newRow("a new file renamed over it, twice") << Replacements{Replacement::RenamedOver, Replacement::RenamedOver};
    // A file renamed over the last one is another file to watch.
    QTest::newRow("renamed over, then written in place") << Replacements{Replacement::RenamedOver, Replacement::WrittenInPlace};
    // A file removed drops out of the watch: its folder tells when it is there again.
    QTest::newRow("removed, then written anew") << Replacements{Replacement::RemovedThenWritten};
}

// The window shows each new texture by itself, with no input.
void tst_Unit1::textureChangeShowsAtOnce()
{
    QFETCH(Replacements, replacements);
    const auto form = MakeForm();
    TMyPanel* panel = ShowLaidOut(*form);
    QVERIFY(panel);
    const QString dir = QCoreApplication::applicationDirPath();
    const auto centre = [&] { return Shown(*form, *panel).pixel(400, 300); };
    const QImage texture = Texture();
    QCOMPARE(centre(), texture.pixel(400 % texture.width(), 300 % texture.height()));

    QRgb colour = qRgb(255, 0, 255);
    for (const Replacement replacement : replacements) {
        QImage plain(3, 3, QImage::Format_RGB32);
        plain.fill(colour);
        if (replacement == Replacement::WrittenInPlace) {
            QFile file(dir + "/502.gif");
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(plain.save(&file, "PNG"));
        } else if (replacement == Replacement::RemovedThenWritten) {
            QVERIFY(QFile::remove(dir + "/502.gif"));
            // No texture: the ellipse unfilled, on the panel's white.
            QTRY_COMPARE(centre(), qRgb(255, 255, 255));
            QVERIFY(plain.save(dir + "/502.gif", "PNG"));
        } else {
            QVERIFY(plain.save(dir + "/next.png", "PNG"));
            QCOMPARE(std::rename(qPrintable(dir + "/next.png"), qPrintable(dir + "/502.gif")), 0);
        }
        QTRY_COMPARE(centre(), colour);
        colour = qRgb(0, 255, 255);
    }
}

void tst_Unit1::badTextureFile_data()
{
    QTest::addColumn<texturefile::Case>("file");
    QFile texture(QStringLiteral(TEXTURE_FILE));
    QVERIFY(texture.open(QIODevice::ReadOnly));
    for (const texturefile::Case& file : texturefile::Cases(texture.readAll()))
        QTest::newRow(file.name) << file;
}

void tst_Unit1::badTextureFile()
{
    QFETCH(texturefile::Case, file);
    if (file.kind == texturefile::Kind::Unreadable && geteuid() == 0)
        QSKIP("root reads any file, so the tests cannot take read permission away");
    const QString path = QCoreApplication::applicationDirPath() + "/502.gif";
    QVERIFY(QFile::remove(path));
    QVERIFY(texturefile::LayDown(file, path));
    const long before = ResidentMiB();
    {
        const auto form = MakeForm();
        TMyPanel* panel = PanelOf(*form);
        QImage shot = Render(*panel);
        // Dragging over the same bytes paints again, and must not decode them again.
        const int decodes = SessionImageCache().Decodes();
        Play(*panel, "down L 643 424; move 700 500; move 710 510; up L 710 510");
        shot = Render(*panel);
        QCOMPARE(SessionImageCache().Decodes(), decodes);
        VerifyOutline(shot, panel->Corners());
        QCOMPARE(shot.pixel(0, 0), qRgb(255, 255, 255));
        QCOMPARE(shot.pixel(858, 300), System(QPalette::Dark));
        QCOMPARE(shot.pixel(100, 100), qRgb(255, 255, 255));
        // The ellipse is filled where a picture decodes from the file.
        QCOMPARE(shot.pixel(428, 282) != qRgb(255, 255, 255), file.width.has_value());
    }
    // A decoded image is kept until the bytes change; nothing else may stay. AddressSanitizer
    // keeps freed blocks resident in its quarantine, where LeakSanitizer checks what stays.
#ifndef __SANITIZE_ADDRESS__
    QVERIFY2(ResidentMiB() - before < 160, qPrintable(QString("%1 MiB more").arg(ResidentMiB() - before)));
#endif
}

QTEST_MAIN(tst_Unit1)
#include "tst_unit1_texture.moc"
