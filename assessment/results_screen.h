#pragma once

#include "assessment/report_card_dialogs.h"
#include "assessment/results_model.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace zentrova {

class Banner;
class Card;
class EmptyState;
class ResultsDialogs;
namespace kit {
class RecordTable;
class ScreenFrame;
class TableModel;
} // namespace kit

// The results tabs without a score sheet: the generated results and, for users who cannot open Subjects,
// the score sheets they keep.
class ResultsScreen : public QWidget {
    Q_OBJECT
public:
    ResultsScreen(AppServices& services, const QString& tabId, QWidget* parent = nullptr);

    ResultsModel& model() const { return *m_model; }
    kit::ScreenFrame* frame() const { return m_frame; }
    QPushButton* generateButton() const { return m_generate; }
    QPushButton* cardsButton() const { return m_cards; }
    Banner* scoresChangedBanner() const { return m_changed; }
    kit::RecordTable* table() const { return m_table; }
    Card* sheetsCard() const { return m_sheetsCard; }
    kit::RecordTable* sheetsTable() const { return m_sheetsTable; }
    EmptyState* sheetsEmpty() const { return m_sheetsEmpty; }
    ResultsDialogs* dialogs() const { return m_dialogs; }

private:
    QWidget* buildSheets();
    void render();
    void openRecord(const QString& key);
    void openSet(const QString& key);
    void applyRecord(const QJsonObject& record);
    reportcards::Context contextFor(const QJsonObject& record) const;

    ResultsModel* m_model;
    AppServices& m_services;
    kit::ScreenFrame* m_frame;
    QPushButton* m_cards = nullptr;
    Banner* m_changed = nullptr;
    QPushButton* m_generate = nullptr;
    kit::RecordTable* m_table = nullptr;
    // Points to a model whose row type is known only in the source file.
    kit::TableModel* m_rows = nullptr;
    Card* m_sheetsCard = nullptr;
    kit::RecordTable* m_sheetsTable = nullptr;
    kit::TableModel* m_sheetRows = nullptr;
    EmptyState* m_sheetsEmpty = nullptr;
    QLabel* m_sheetsError = nullptr;
    ResultsDialogs* m_dialogs = nullptr;
};

} // namespace zentrova
