#include "PanelAccessible_p.h"

#include "classlib/Panel.h"

#include <QAccessibleWidget>

#include <cmath>
#include <limits>

namespace {

QString Text(const String& text)
{
    return QString::fromStdU16String(text);
}

// A part of a panel with no object of its own and no parts: what its kinds share.
class PartAccessible : public QAccessibleInterface {
public:
    explicit PartAccessible(TPanel& panel)
        : panel(panel)
    {
    }

    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return panel.window()->windowHandle(); }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(&panel); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override { }

protected:
    TPanel& panel;
};

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
// Qt 6.5 brought object attributes: an item names its value's text "valuetext", which Orca 51
// reads for a value that is no number (and fails on the NaN without it).
using ValueTextInterface = QAccessibleAttributesInterface;
#else
struct ValueTextInterface { };
#endif

// One item of a panel: a spin box whose shown text is its value ("214, 141"). The value
// holds more than one number, so as a number it is none (NaN); screen readers say a spin
// box's shown text, and say it again whenever its value changes, which a NaN always does.
// Its text changes under the keys as an editable spin box's does, and says so: Orca 48
// keeps the text of an object that is not editable for two seconds, and would speak it stale.
class ItemAccessible : public PartAccessible,
                       public QAccessibleValueInterface,
                       public QAccessibleTextInterface,
                       public ValueTextInterface {
public:
    ItemAccessible(TPanel& panel, int item)
        : PartAccessible(panel)
        , item(item)
    {
    }

    bool isValid() const override { return item < int(panel.AccessibleItems().size()); }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        const TPanel::AccessibleItem& it = panel.AccessibleItems()[std::size_t(item)];
        switch (t) {
        case QAccessible::Name: return Text(it.name);
        case QAccessible::Value: return Text(it.value);
        case QAccessible::Description: return item == panel.AccessibleDescribed() ? panel.accessibleDescription() : QString();
        default: return {};
        }
    }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const TRect& b = panel.AccessibleItems()[std::size_t(item)].bounds;
        return QRect(panel.mapToGlobal(QPoint(b.Left, b.Top)), QSize(b.Width(), b.Height()));
    }
    QAccessible::Role role() const override { return QAccessible::SpinBox; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.focusable = true;
        s.focused = panel.hasFocus() && panel.AccessibleFocus() == item;
        s.readOnly = true;
        s.editable = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
        if (type == QAccessible::AttributesInterface)
            return static_cast<QAccessibleAttributesInterface*>(this);
#endif
        return nullptr;
    }

#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    QList<QAccessible::Attribute> attributeKeys() const override { return {QAccessible::Attribute::Custom}; }
    QVariant attributeValue(QAccessible::Attribute key) const override
    {
        if (key != QAccessible::Attribute::Custom)
            return {};
        return QVariant::fromValue(QHash<QString, QString>{{ QStringLiteral("valuetext"), text(QAccessible::Value) }});
    }
#endif

    QVariant currentValue() const override { return std::numeric_limits<double>::quiet_NaN(); }
    void setCurrentValue(const QVariant&) override { }
    QVariant maximumValue() const override { return {}; }
    QVariant minimumValue() const override { return {}; }
    QVariant minimumStepSize() const override { return {}; }

    QString text(int start, int end) const override { return text(QAccessible::Value).mid(start, end - start); }
    int characterCount() const override { return int(text(QAccessible::Value).size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    const int item;
};

// What the panel last announced: a notification, which screen readers say when it shows,
// wherever the keyboard is.
class AnnouncementAccessible : public PartAccessible {
public:
    using PartAccessible::PartAccessible;

    bool isValid() const override { return true; }
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? Text(panel.Announcement()) : QString(); }
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = panel.Announcement().empty();
        return s;
    }
};

// A panel with items is a group of them, with its announcement after them; one without is
// what Qt makes of any widget.
class PanelAccessible : public QAccessibleWidget {
public:
    explicit PanelAccessible(TPanel& panel)
        : QAccessibleWidget(&panel)
        , panel(panel)
    {
    }
    ~PanelAccessible() override
    {
        for (ItemAccessible* item : items)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(item));
        if (announcement)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(announcement));
    }
    PanelAccessible(const PanelAccessible&) = delete;
    PanelAccessible& operator=(const PanelAccessible&) = delete;

    QAccessible::Role role() const override { return Items() ? QAccessible::Grouping : QAccessibleWidget::role(); }
    int childCount() const override { return Items() ? Items() + 1 : QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int index) const override
    {
        if (!Items())
            return QAccessibleWidget::child(index);
        if (index == Items())
            return Announcement();
        if (index < 0 || index > Items())
            return nullptr;
        while (int(items.size()) <= index)
            items.push_back(Registered(new ItemAccessible(panel, int(items.size()))));
        return items[std::size_t(index)];
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (this->child(i) == child)
                return i;
        return -1;
    }
    QAccessibleInterface* focusChild() const override
    {
        return panel.hasFocus() && panel.AccessibleFocus() >= 0 ? child(panel.AccessibleFocus()) : nullptr;
    }

private:
    int Items() const { return int(panel.AccessibleItems().size()); }
    QAccessibleInterface* Announcement() const
    {
        if (!announcement)
            announcement = Registered(new AnnouncementAccessible(panel));
        return announcement;
    }
    template <class Interface>
    static Interface* Registered(Interface* made)
    {
        QAccessible::registerAccessibleInterface(made);
        return made;
    }

    TPanel& panel;
    // Made when first asked for, and owned by Qt's registry once registered.
    mutable std::vector<ItemAccessible*> items;
    mutable AnnouncementAccessible* announcement = nullptr;
};

QAccessibleInterface* MakePanelAccessible(const QString&, QObject* object)
{
    auto* panel = dynamic_cast<TPanel*>(object);
    return panel ? new PanelAccessible(*panel) : nullptr;
}

void Send(TPanel& panel, QAccessible::Event type, int child)
{
    QAccessibleEvent event(&panel, type);
    event.setChild(child);
    QAccessible::updateAccessibility(&event);
}

} // namespace

void InstallPanelAccessibility()
{
    // Qt keeps the factories it is given.
    static const bool installed = (QAccessible::installFactory(MakePanelAccessible), true);
    (void)installed;
}

void NotifyItemFocused(TPanel& panel, int item)
{
    Send(panel, QAccessible::Focus, item);
}

void NotifyItemValueChanged(TPanel& panel, int item)
{
    QAccessibleValueChangeEvent event(&panel, std::numeric_limits<double>::quiet_NaN());
    event.setChild(item);
    QAccessible::updateAccessibility(&event);
}

void NotifyAnnouncement(TPanel& panel)
{
    const int notification = int(panel.AccessibleItems().size());
    // The new name first, for the screen reader's copy of it; then the showing, which it says.
    Send(panel, QAccessible::NameChanged, notification);
    Send(panel, QAccessible::ObjectShow, notification);
}
