#include "PanelAccessible_p.h"

#include "PanelAccessibleModel_p.h"

#include <QAccessibleWidget>
#include <QWidget>

#include <limits>

namespace {

QString Text(const String& text)
{
    return QString::fromStdU16String(text);
}

// A part of a panel with no object of its own and no parts: what its kinds share.
class PartAccessible : public QAccessibleInterface {
public:
    explicit PartAccessible(const PanelAccessibleModel& model)
        : model(model)
    {
    }

    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return model.Control().window()->windowHandle(); }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(&model.Control()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override { }

protected:
    const PanelAccessibleModel& model;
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
    ItemAccessible(const PanelAccessibleModel& model, int item)
        : PartAccessible(model)
        , item(item)
    {
    }

    bool isValid() const override { return item < int(model.Items().size()); }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        const PanelAccessibleModel::Item& it = model.Items()[std::size_t(item)];
        switch (t) {
        case QAccessible::Name: return Text(it.name);
        case QAccessible::Value: return Text(it.value);
        case QAccessible::Description: return item == model.Described() ? model.Control().accessibleDescription() : QString();
        default: return {};
        }
    }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const TRect& b = model.Items()[std::size_t(item)].bounds;
        return QRect(model.Control().mapToGlobal(QPoint(b.Left, b.Top)), QSize(b.Width(), b.Height()));
    }
    QAccessible::Role role() const override { return QAccessible::SpinBox; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.focusable = true;
        s.focused = model.Control().hasFocus() && model.Focus() == item;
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

    // The end is exclusive: of "214, 141", 0 to 3 gives "214" and 5 to 8 gives "141".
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
    // The whole text is one run without attributes, so the run reported for "214, 141" is 0 to 8
    // whatever offset is asked about.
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
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? Text(model.Announcement()) : QString(); }
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = model.Announcement().empty();
        return s;
    }
};

// A panel with items is a group of them, with its announcement after them; one without is
// what Qt makes of any widget.
class PanelAccessible : public QAccessibleWidget {
public:
    explicit PanelAccessible(const PanelAccessibleModel& model)
        : QAccessibleWidget(&model.Control())
        , model(model)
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
        if (index == model.AnnouncementIndex())
            return Announcement();
        if (index < 0 || index > Items())
            return nullptr;
        while (int(items.size()) <= index)
            items.push_back(Registered(new ItemAccessible(model, int(items.size()))));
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
        return model.Control().hasFocus() && model.Focus() >= 0 ? child(model.Focus()) : nullptr;
    }

private:
    int Items() const { return int(model.Items().size()); }
    QAccessibleInterface* Announcement() const
    {
        if (!announcement)
            announcement = Registered(new AnnouncementAccessible(model));
        return announcement;
    }
    template <class Interface>
    static Interface* Registered(Interface* made)
    {
        QAccessible::registerAccessibleInterface(made);
        return made;
    }

    const PanelAccessibleModel& model;
    // Made when first asked for, and owned by Qt's registry once registered.
    mutable std::vector<ItemAccessible*> items;
    mutable AnnouncementAccessible* announcement = nullptr;
};

QAccessibleInterface* MakePanelAccessible(const QString&, QObject* object)
{
    const PanelAccessibleModel* model = PanelAccessibleModel::Of(object);
    return model ? new PanelAccessible(*model) : nullptr;
}

} // namespace

void InstallPanelAccessibility()
{
    // Qt keeps the factories it is given.
    static const bool installed = (QAccessible::installFactory(MakePanelAccessible), true);
    (void)installed;
}
