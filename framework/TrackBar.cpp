#include "TrackBar.h"

#include <QAccessibleWidget>

namespace {

// The bar as a screen reader sees it: a slider whose value is read in words.
class TrackBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit TrackBarAccessible(TrackBar *bar)
        : QAccessibleWidget(bar, QAccessible::Slider)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return bar()->valueText();
        return QAccessibleWidget::text(type);
    }

    QVariant currentValue() const override { return bar()->value(); }
    void setCurrentValue(const QVariant &value) override
    {
        // Moved by the user's assistive tool: a move of the user's.
        bar()->setSliderPosition(value.toInt());
        bar()->triggerAction(QAbstractSlider::SliderMove);
    }
    QVariant maximumValue() const override { return bar()->maximum(); }
    QVariant minimumValue() const override { return bar()->minimum(); }
    QVariant minimumStepSize() const override { return bar()->singleStep(); }

private:
    TrackBar *bar() const { return static_cast<TrackBar *>(widget()); }
};

QAccessibleInterface *trackBarAccessible(const QString &, QObject *object)
{
    if (auto *bar = qobject_cast<TrackBar *>(object))
        return new TrackBarAccessible(bar);
    return nullptr;
}

} // namespace

TrackBar::TrackBar(QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
{
    static const bool accessible = [] {
        QAccessible::installFactory(trackBarAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
    setTickPosition(QSlider::TicksAbove);
    setTickInterval(1);
    setSingleStep(1);
    setPageStep(1);
    // The slider has moved its thumb for the action but not yet taken the
    // value; take it now so the handler reads the new position.
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int) {
        setValue(sliderPosition());
        emit changed();
    });
    connect(this, &QAbstractSlider::valueChanged, this, &TrackBar::describeValue);
    describeValue();
}

void TrackBar::setPosition(int position)
{
    const int clamped = qBound(minimum(), position, maximum());
    if (clamped == value())
        return;
    setValue(clamped);
    emit changed();
}

void TrackBar::setValueText(const QString &format)
{
    m_valueFormat = format;
    describeValue();
}

QString TrackBar::valueText() const
{
    return m_valueFormat.arg(value());
}

// Some screen readers read a slider's description rather than its value text.
void TrackBar::describeValue()
{
    setAccessibleDescription(valueText());
}
