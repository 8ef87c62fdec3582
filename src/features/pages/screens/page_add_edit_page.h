#pragma once

#include "core/sync/sync_state.h"
#include "features/pages/models/page_model.h"
#include "features/pages/models/page_rules.h"
#include "shared/widgets/editor_page.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcorotask.h>

class HtmlSourceField;
class PagesNotifier;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class Registry;
class ThemedTextField;

// Creates a page of a workspace or edits one: title, a starting template, the HTML source with
// line numbers and the sharing settings (public, shown in the community, the public link).
// Leaving with unsaved changes asks first. A page that is not in the loaded list is read from
// the store; one that exists nowhere shows that it was not found.
class PageAddEditPage final : public EditorPage {
    Q_OBJECT

public:
    PageAddEditPage(Registry& registry, QString workspaceId, std::optional<QString> pageId,
                    QWidget* parent = nullptr);
    ~PageAddEditPage() override;

    // Where the template file is read from (relative to the assets).
    static inline const QString kTemplateAsset = QStringLiteral("config/page_templates.json");

    QCoro::Task<> _savePage();
    bool hasUnsavedChanges() const override { return _isDirty && !_saving; }
    void selectTemplate(const QString& id);
    void setPublic(bool on);
    void setCommunityVisible(bool on);
    void copyLink();

    bool isDirty() const { return _isDirty; }
    bool isPublic() const { return _isPublic; }
    bool communityVisible() const { return _communityVisible; }
    std::optional<QString> selectedTemplateId() const { return _selectedTemplateId; }
    const QList<PageTemplateInfo>& templates() const { return _templates; }
    const std::optional<PageModel>& page() const { return _page; }
    ThemedTextField* titleField() const { return _title; }
    HtmlSourceField* sourceField() const { return _source; }
    QPushButton* saveButton() const { return _save; }
    QCheckBox* publicSwitch() const { return _publicSwitch; }
    QCheckBox* communitySwitch() const { return _communitySwitch; }
    QWidget* communityBox() const { return _communityBox; }
    QWidget* linkBox() const { return _linkBox; }
    QLabel* linkLabel() const { return _linkLabel; }
    QPushButton* templateChip(const QString& id) const;

protected:
    DraftPlace draftPlace() const override;
    EditorFields::Values draftValues() const override;
    void showDraft(const EditorFields::Values& draft) override;
    QString pageTitle() const override;
    void firstFrameShown() override;
    void showSaveState() override;
    void reportSaveFailure(const std::exception& error) override;

private:
    QCoro::Task<> _loadPage();
    void _loadTemplates();
    void _markDirty();
    // Every change of the unsaved state goes through here, so the sync engine knows of it.
    void setDirty(bool dirty);
    // The form shows the stored page (no change of its own).
    void fillFrom(const PageModel& page);
    QCoro::Task<> reloadIfChangedElsewhere();
    void focusFirstField();
    // The Undo of "Template applied": the text and the template choice from before it.
    void restoreBeforeTemplate(const QString& html, const std::optional<QString>& templateId);
    void buildForm();
    void rebuildChips();
    // Checks the chip of the chosen template, and only that one.
    void showChosenTemplate();
    void updateSharing();

    PagesNotifier* _pages;
    QString _workspaceId;
    std::optional<QString> _pageId;
    QList<PageTemplateInfo> _templates;
    std::optional<QString> _selectedTemplateId;
    std::optional<PageModel> _page;
    std::optional<QString> _publicToken;
    bool _isPublic = false;
    bool _communityVisible = true;
    bool _isDirty = false;

    QWidget* _form = nullptr;
    ThemedTextField* _title = nullptr;
    QWidget* _chipRow = nullptr;
    QList<QPushButton*> _chips;
    HtmlSourceField* _source = nullptr;
    QCheckBox* _publicSwitch = nullptr;
    QWidget* _communityBox = nullptr;
    QCheckBox* _communitySwitch = nullptr;
    QWidget* _linkBox = nullptr;
    QLabel* _linkLabel = nullptr;
    QToolButton* _copy = nullptr;
    QPushButton* _save = nullptr;
    QProgressBar* _saveRing = nullptr;
    QColor _text;
    QColor _accent;
    QColor _field;
};
