#pragma once

#include "academic/timetable_model.h"
#include "shell/print/print_document.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zentrova {

class AppServices;
class BusyButton;
class Card;
class ErrorBanner;
class NoticeDialog;
class PageHeader;
class StatusChip;
class TimetableSlotDialog;
class TimetableSlotItem;

namespace kit {
class ScreenFrame;
}

// The `timetable` tab: the section, arm, session and term choices, the five-day grid of periods, the
// add-slot dialog, saving the whole timetable and printing it.
class TimetableScreen : public QWidget {
    Q_OBJECT
public:
    explicit TimetableScreen(AppServices& services, QWidget* parent = nullptr);

    TimetableModel& model() const { return *m_model; }
    kit::ScreenFrame* frame() const { return m_frame; }
    PageHeader* header() const;
    QPushButton* refreshButton() const;
    bool refreshSpinning() const;
    QPushButton* printButton() const { return m_print; }
    QPushButton* addButton() const { return m_add; }
    BusyButton* saveButton() const { return m_save; }
    ErrorBanner* errorBanner() const;
    QComboBox* sectionChoice() const { return m_section; }
    QComboBox* armChoice() const { return m_arm; }
    QComboBox* sessionChoice() const { return m_session; }
    QComboBox* termChoice() const { return m_term; }
    // The grid, or the loading placeholder while a timetable loads.
    QWidget* shownArea() const;
    // The slot items of one day's column, top to bottom.
    QList<TimetableSlotItem*> slotItems(const QString& day) const;
    QLabel* periodsLabel(const QString& day) const;
    QLabel* emptyDayLabel(const QString& day) const;
    TimetableSlotDialog* slotDialog() const { return m_slotDialog; }
    // The "save anyway" question while the timetable clashes; what the clash check could read.
    NoticeDialog* clashQuestion() const { return m_clashQuestion; }
    QLabel* clashCheckLabel() const { return m_checked; }

    // The timetable shown, laid out for printing; "Print Schedule" sends it to the system print dialog.
    PrintDocument document() const;
    // Writes it as a PDF file; an error text, empty on success.
    QString printToPdf(const QString& path) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct DayColumn {
        QString day;
        Card* card = nullptr;
        StatusChip* count = nullptr;
        QLabel* empty = nullptr;
        QVBoxLayout* list = nullptr;
        QList<TimetableSlotItem*> items;
        QStringList shown; // what the items show, to rebuild only on change
    };

    void buildHeader();
    QWidget* buildChoices();
    QWidget* buildGrid();
    void render();
    void renderChoices(const TimetableModel::State& s);
    void renderDay(DayColumn& column, const TimetableModel::State& s);
    void rebuildDay(DayColumn& column, const TimetableModel::State& s, const QList<int>& indices,
                    const QStringList& shown);
    void layoutDays(bool force);
    void layoutChoices(bool force);
    void print();

    TimetableModel* m_model;
    kit::ScreenFrame* m_frame;
    QPushButton* m_print = nullptr;
    QPushButton* m_add = nullptr;
    BusyButton* m_save = nullptr;
    QComboBox* m_section = nullptr;
    QComboBox* m_arm = nullptr;
    QComboBox* m_session = nullptr;
    QComboBox* m_term = nullptr;
    QGridLayout* m_choiceLayout = nullptr;
    QList<QWidget*> m_choiceWidgets; // label, choice, label, choice ...
    int m_choicesPerRow = 0;
    QWidget* m_grid = nullptr;
    QGridLayout* m_gridLayout = nullptr;
    QList<DayColumn> m_days;
    int m_columns = 0;
    TimetableSlotDialog* m_slotDialog = nullptr;
    NoticeDialog* m_clashQuestion = nullptr;
    QLabel* m_checked = nullptr;
};

} // namespace zentrova
