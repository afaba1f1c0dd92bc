#pragma once

#include <QSlider>

// A horizontal track bar. A position set by the program is clamped to the
// range and emits changed() only when it differs from the current one; every
// scroll notification caused by the user emits changed(), even when the
// position stays where it was.
class TrackBar : public QSlider
{
    Q_OBJECT

public:
    explicit TrackBar(QWidget *parent = nullptr);

    int position() const { return value(); }
    void setPosition(int position);

    // How a screen reader reads the position: "%1" stands for it
    // ("Settimana %1"); by default the bare number.
    void setValueText(const QString &format);
    QString valueText() const;

signals:
    void changed();

private:
    void describeValue();

    QString m_valueFormat = QStringLiteral("%1");
};
