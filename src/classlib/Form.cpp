#include "classlib/Form.h"

#include "LogicalSize_p.h"
#include "WindowFrame_p.h"
#include "classlib/Button.h"

#include <QAccessibleWidget>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QScreen>

#include <algorithm>
#include <cstdio>

namespace {

// The designed Japanese faces are not free; these are the nearest free ones, in order.
void AddFontStandIns()
{
    static const bool added = [] {
        QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"),
                                   {QStringLiteral("IPAPGothic"), QStringLiteral("VL PGothic"),
                                    QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAGothic")});
        return true;
    }();
    (void)added;
}

// Where no installed face covers Japanese, the design's text shows as boxes: one line says
// which package brings one, and the program goes on.
void NameMissingJapaneseFont()
{
    static const bool checked = [] {
        if (QFontDatabase::families(QFontDatabase::Japanese).isEmpty())
            std::fprintf(stderr,
                         "%s: no font covers Japanese, so the window's Japanese text shows as boxes; "
                         "Debian's fonts-ipafont-gothic brings one\n",
                         qPrintable(QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
        return true;
    }();
    (void)checked;
}

QStringList SetElements(const QVariant& value)
{
    QStringList elements = value.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString& e : elements)
        e = e.trimmed();
    return elements;
}

// How long the window manager may take to say how large its frame will be; past it the
// window is centred as if it had none. A manager answers in a round trip or two, but on a
// busy machine (two cores building while it starts) it has taken more than 250 ms; the wait
// ends as soon as it answers.
constexpr int frameAnswerMs = 1000;

} // namespace

namespace {

// A form that is a window shows to assistive tools as one (a frame, to AT-SPI), as Qt's own
// main windows do; a plain widget would be a filler.
QAccessibleInterface* AccessibleForm(const QString&, QObject* object)
{
    auto* form = qobject_cast<TForm*>(object);
    return form && form->isWindow() ? new QAccessibleWidget(form, QAccessible::Window) : nullptr;
}

} // namespace

TForm::TForm(TComponent*)
{
    // Once for the program: Qt keeps the factories it is given.
    static const bool accessible = (QAccessible::installFactory(AccessibleForm), true);
    (void)accessible;
}

void TForm::SetCaption(const String& caption)
{
    setWindowTitle(QString::fromStdU16String(caption));
}

String TForm::Caption() const
{
    return windowTitle().toStdU16String();
}

void TForm::AfterConstruction()
{
    if (!onCreate.isEmpty())
        Invoke(onCreate, this);
}

void TForm::ApplyDesign()
{
    color = ColorFromName(property("Color").toString().toStdString(), clBtnFace);
    // A system colour is the palette's, and follows it when the desktop's theme changes.
    if (IsSystemColor(color)) {
        setBackgroundRole(SystemColorRole(color));
    } else {
        QPalette face = palette();
        face.setColor(QPalette::Window, QColor::fromRgb(color));
        setPalette(face);
    }
    setAutoFillBackground(true);

    ApplyFont();
    ApplyBorderIcons();
    const QString position = property("Position").toString();
    centred = position == QLatin1String("poMainFormCenter") || position == QLatin1String("poScreenCenter");
    onCreate = property("OnCreate").toString().toLatin1();
    BindClicks();
}

void TForm::ApplyFont()
{
    AddFontStandIns();
    NameMissingJapaneseFont();
    const int height = property("FontHeight").toInt();
    if (height == 0)
        return;
    QFont designed = font();
    designed.setStyleHint(QFont::SansSerif);
    // A negative height is the character height in pixels. An unscaled form keeps it in
    // pixels whatever the screen's density; a scaled one takes it as designed at 96 dpi.
    if (property("Scaled").toBool())
        designed.setPointSizeF(std::abs(height) * 72.0 / 96.0);
    else
        designed.setPixelSize(std::abs(height));
    setFont(designed);
}

void TForm::ApplyBorderIcons()
{
    const QVariant icons = property("BorderIcons");
    if (!icons.isValid())
        return;
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    for (const QString& icon : SetElements(icons)) {
        if (icon == QLatin1String("biSystemMenu"))
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        else if (icon == QLatin1String("biMinimize"))
            flags |= Qt::WindowMinimizeButtonHint;
        else if (icon == QLatin1String("biMaximize"))
            flags |= Qt::WindowMaximizeButtonHint;
    }
    setWindowFlags(flags);
}

void TForm::BindClicks()
{
    for (TButton* button : findChildren<TButton*>()) {
        const QByteArray handler = button->property("OnClick").toString().toLatin1();
        if (!handler.isEmpty())
            button->OnClick = [this, handler](TObject* sender) { Invoke(handler, sender); };
    }
}

void TForm::Invoke(const QByteArray& handler, TObject* sender)
{
    const int index = metaObject()->indexOfMethod(handler + "(TObject*)");
    Q_ASSERT_X(index >= 0, "TForm", "the design names a handler the form does not have");
    if (index >= 0)
        metaObject()->method(index).invoke(this, Qt::DirectConnection, Q_ARG(TObject*, sender));
}

void TForm::showEvent(QShowEvent* event)
{
    SetWindowBackground(*this, ColorToRGB(color, palette()));
    if (!shownOnce) {
        if (centred)
            CentreOnScreen();
        // Owned by the form: its size in logical pixels kept from screen to screen.
        new LogicalSizeKeeper(*this);
        // The first control in tab order takes the keyboard, as the design orders them.
        if (!focusWidget())
            focusNextChild();
    }
    shownOnce = true;
    QWidget::showEvent(event);
}

void TForm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange && testAttribute(Qt::WA_WState_Created))
        SetWindowBackground(*this, ColorToRGB(color, palette()));
    QWidget::changeEvent(event);
}

void TForm::CentreOnScreen()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The window opens on the primary screen, wherever that lies in the desktop, and takes
    // its scale there before its frame and its size are worked out. Moved to a screen of
    // another scale, a window keeps its device size under Qt 6.8; the design's size is in
    // logical pixels, which it keeps here.
    const QSize designed = size();
    if (screen != this->screen())
        setScreen(screen);
    const QRect area = screen->availableGeometry();
    // The window as the user sees it, frame and all. The frame is not there yet: a window
    // manager adds it when the window is mapped, right after this.
    const QMargins margins = ExpectedFrameMargins(*this, frameAnswerMs);
    // On a screen too small for the design (its size is in pixels of 96 dpi, which a scaled
    // screen multiplies), the largest window that fits, frame and all, in what the screen
    // leaves to windows, but no smaller than the least size.
    const QSize room = area.size().shrunkBy(margins);
    QSize opened = designed;
    if (opened.width() > room.width() || opened.height() > room.height())
        opened = opened.boundedTo(room).expandedTo(minimumSize());
    // Centred in what the screen leaves to windows; a window that is larger still, at its
    // least size, keeps its upper left corner on the screen.
    const QSize frame = opened.grownBy(margins);
    const QPoint corner = area.topLeft()
        + QPoint(std::max((area.width() - frame.width()) / 2, 0), std::max((area.height() - frame.height()) / 2, 0));
    // The client area's own place, which is what Qt asks the window manager for, in one
    // request: a size asked for where the window was would put it on that screen again on
    // platforms that work out a window's screen from its geometry later.
    setGeometry(QRect(corner + QPoint(margins.left(), margins.top()), opened));
}
