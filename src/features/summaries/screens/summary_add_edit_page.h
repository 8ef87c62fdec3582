#pragma once

#include "features/summaries/models/summary_model.h"
#include "shared/widgets/editor_page.h"

#include <optional>
#include <qcorotask.h>

class QPushButton;
class Registry;
class SummariesNotifier;
class ThemedDropdown;
class ThemedTextField;

// Creates a summary or edits the title, importance and description of one. An id that is not in
// the loaded list is read from the store; one that exists nowhere shows that the summary was not
// found. A stored importance outside the three choices is kept until another one is picked.
class SummaryAddEditPage final : public EditorPage {
    Q_OBJECT

public:
    SummaryAddEditPage(Registry& registry, QString workspaceId, std::optional<QString> summaryId,
                       QWidget* parent = nullptr);
    ~SummaryAddEditPage() override;

    QCoro::Task<> _save();

    const std::optional<SummaryModel>& editedSummary() const { return _summary; }
    QString importance() const { return _importance; }
    void setImportance(const QString& importance);
    // The summary as the form shows it, by the names of its fields.
    static EditorFields::Values values(const SummaryModel& summary);
    ThemedTextField* titleField() const { return _titleCtrl; }
    ThemedTextField* descriptionField() const { return _descCtrl; }
    ThemedDropdown* importanceDropdown() const { return _importanceDropdown; }
    QPushButton* saveButton() const { return _saveButton; }

protected:
    DraftPlace draftPlace() const override;
    QString pageTitle() const override;
    void firstFrameShown() override;
    void showSaveState() override;

private:
    QCoro::Task<> _loadSummary();
    void buildForm();
    void nameFields();
    QCoro::Task<std::optional<EditorFields::Values>> storedValues() override;

    SummariesNotifier* _summaries;
    QString _workspaceId;
    std::optional<QString> _summaryId;
    QString _importance = QStringLiteral("Standard");
    std::optional<SummaryModel> _summary;

    QWidget* _page = nullptr;
    ThemedTextField* _titleCtrl = nullptr;
    ThemedDropdown* _importanceDropdown = nullptr;
    ThemedTextField* _descCtrl = nullptr;
    QPushButton* _saveButton = nullptr;
};
