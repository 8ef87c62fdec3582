#pragma once

#include "features/summaries/models/summary_model.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <qcorotask.h>

class QPushButton;
class QStackedLayout;
class Registry;
class SummariesNotifier;
class ThemedDropdown;
class ThemedTextField;

// Creates a summary or edits the title, importance and description of one. An id that is not in
// the loaded list is read from the store; one that exists nowhere shows that the summary was not
// found. A stored importance outside the three choices is kept until another one is picked.
class SummaryAddEditPage final : public QWidget {
    Q_OBJECT

public:
    SummaryAddEditPage(Registry& registry, QString workspaceId, std::optional<QString> summaryId,
                       QWidget* parent = nullptr);
    ~SummaryAddEditPage() override;

    void setDiscardConfirmation(std::function<bool(QWidget*)> confirm) { m_confirmDiscard = std::move(confirm); }
    void setBackStep(std::function<void()> back) { m_back = std::move(back); }

    QCoro::Task<> _save();
    void requestBack();
    bool hasUnsavedChanges() const;

    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    bool isNotFound() const { return m_notFound; }
    const std::optional<SummaryModel>& editedSummary() const { return m_summary; }
    QString importance() const { return _importance; }
    void setImportance(const QString& importance);
    ThemedTextField* titleField() const { return _titleCtrl; }
    ThemedTextField* descriptionField() const { return _descCtrl; }
    ThemedDropdown* importanceDropdown() const { return m_importance; }
    QPushButton* saveButton() const { return m_saveButton; }

Q_SIGNALS:
    void loaded();
    void saved();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> _loadSummary();
    void buildForm();
    void updateSaveButton();
    void placeSaveButton();
    void navigateBack();
    QString snapshot() const;
    QString pageTitle() const;

    Registry& m_registry;
    SummariesNotifier* m_summaries;
    QString m_workspaceId;
    std::optional<QString> m_summaryId;
    QString _importance = QStringLiteral("Standard");
    std::optional<SummaryModel> m_summary;
    bool m_loading = true;
    bool m_saving = false;
    bool m_notFound = false;
    bool m_shown = false;
    QString m_initial;
    std::function<bool(QWidget*)> m_confirmDiscard;
    std::function<void()> m_back;

    QStackedLayout* m_stack;
    QWidget* m_loadingView;
    QWidget* m_notFoundView;
    QWidget* m_page = nullptr;
    ThemedTextField* _titleCtrl = nullptr;
    ThemedDropdown* m_importance = nullptr;
    ThemedTextField* _descCtrl = nullptr;
    QPushButton* m_saveButton = nullptr;
};
