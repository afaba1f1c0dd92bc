#pragma once

#include "PregnancyDating.h"

#include <QDialog>
#include <functional>

class DatePicker;
class QFormLayout;
class QButtonGroup;
class QDoubleSpinBox;
class QLabel;
class QRadioButton;
class QSpinBox;

// "Datazione": how the pregnancy was dated. Three choices: the last period
// alone, the first-trimester scan (its date and the CRL, or the age written on
// the report) and assisted reproduction (the date of a day-3 or day-5 embryo
// transfer, or of an insemination). It shows, as the user types, the age and
// due date the choice gives, how far both are from the menstrual dating, and
// in one sentence which dating is in force and why. OK hands the choice to
// the saver it is given; a saver that fails (it returns false, having said
// why) leaves the dialog open with everything typed.
class DatingDialog : public QDialog
{
    Q_OBJECT

public:
    using Saver = std::function<bool(const PregnancyDating::Input &input)>;

    DatingDialog(const PregnancyDating::Input &current, Saver saver, QWidget *parent = nullptr);

    PregnancyDating::Input input() const;
    PregnancyDating::Outcome outcome() const;

private:
    void createControls();
    // An indented section under its choice, opening with the picker of its
    // date; returns its form, for the rows that follow.
    QFormLayout *datedSection(QWidget *&box, DatePicker *&date, const char *dateName, const QString &spokenName,
                              const QString &caption);
    void showInput(const PregnancyDating::Input &in);
    void updateState();
    void accept() override;

    QDate m_lastPeriod;
    Saver m_saver;
    QButtonGroup *m_choice;
    QRadioButton *m_menstrual, *m_scan, *m_assisted;
    QRadioButton *m_byCrl, *m_byReport;
    QRadioButton *m_day3, *m_day5, *m_insemination;
    DatePicker *m_scanDate, *m_assistedDate;
    QDoubleSpinBox *m_crl;
    QSpinBox *m_reportWeeks, *m_reportDays;
    QLabel *m_figures, *m_reason;
    QWidget *m_scanBox, *m_assistedBox;
};
