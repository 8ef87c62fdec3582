#pragma once

#include "features/summaries/models/summary_model.h"
#include "features/summaries/widgets/summary_card.h"

#include <QHash>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class Registry;
class SummariesNotifier;

// The summaries tab of the workspace screen: a numbered list of summary cards; a tap selects, a
// double tap (or Enter) opens the editor; the icons at the bottom delete the selected summary and
// start a new one. Only the cards in view exist, so a long list stays quick.
class SummaryListWidget final : public QWidget {
    Q_OBJECT

public:
    using Navigate = std::function<void(const QString& location)>;

    explicit SummaryListWidget(Registry& registry, QWidget* parent = nullptr);
    ~SummaryListWidget() override;

    void setNavigate(Navigate navigate) { m_navigate = std::move(navigate); }

    QList<SummaryCard*> visibleCards() const;
    SummaryCard* cardFor(const QString& id) const { return m_cards.value(id); }
    QLabel* messageLabel() const { return m_message; }
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* addButton() const { return m_add; }
    QWidget* actionRow() const { return m_actions; }

    void toggleSelection(const QString& id);
    void openSummary(const QString& id);
    void addSummary();
    void deleteSelected();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void layoutCards();
    void retranslate();
    SummaryCard::Colors cardColors() const;
    void navigate(const QString& location);

    Registry& m_registry;
    SummariesNotifier* m_summaries;
    std::optional<QString> m_lastWorkspaceId;
    QList<SummaryModel> m_list;
    QHash<QString, SummaryCard*> m_cards;
    Navigate m_navigate;

    QLabel* m_message;
    QScrollArea* m_scroll;
    QWidget* m_canvas;
    QWidget* m_actions;
    QPushButton* m_delete;
    QPushButton* m_add;
};
