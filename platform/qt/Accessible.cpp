#include "platform/qt/Accessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quorp::ui {

namespace {

// A combo box as a screen reader sees it: named by its caption, valued by its current entry, with its
// drop-down list as its one child and "show menu" / "press" to open it.
class CaptionedList final : public QAccessibleWidget {
public:
    explicit CaptionedList(QComboBox* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

    QComboBox* list() const { return static_cast<QComboBox*>(object()); }

    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name:
            return list()->accessibleName();
        case QAccessible::Value:
            return list()->isEditable() && list()->lineEdit() != nullptr ? list()->lineEdit()->text()
                                                                         : list()->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = list()->view() != nullptr && list()->view()->isVisible();
        s.editable = list()->isEditable();
        return s;
    }
    int childCount() const override { return list()->view() != nullptr ? 1 : 0; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 && list()->view() != nullptr ? QAccessible::queryAccessibleInterface(list()->view())
                                                       : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr && child->object() == list()->view() ? 0 : -1;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& action) override {
        if (list()->isEnabled() && (action == showMenuAction() || action == pressAction()))
            list()->showPopup();
    }
};

QAccessibleInterface* listFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("QComboBox")) return nullptr;
    auto* list = qobject_cast<QComboBox*>(object);
    if (list == nullptr || list->accessibleName().isEmpty()) return nullptr;
    return new CaptionedList(list);
}

} // namespace

void setNames(QWidget* control, const char* name, const QString& caption) {
    control->setObjectName(QString::fromLatin1(name));
    if (!caption.isEmpty()) control->setAccessibleName(caption);
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    return named(new QPushButton(caption, parent), name, caption);
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption) {
    return named(new QCheckBox(caption, parent), name, caption);
}

void showValue(QLabel* label, const QString& caption, const QString& value) {
    label->setText(value);
    label->setAccessibleName(value.isEmpty() ? caption : caption + QStringLiteral(": ") + value);
}

void installListAccessibility() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(listFactory);
}

} // namespace quorp::ui
