#pragma once

#include "features/workspaces/models/workspace_model.h"
#include "shared/widgets/editor_page.h"

#include <QColor>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class ProColorPicker;
class ThemedTextField;

// Creates a workspace, or edits one: name, description, icon, colour and the pin flag. An id that
// exists nowhere shows "not found" with a way back; it never turns into a new workspace.
class WorkspaceAddEditPage final : public EditorPage {
    Q_OBJECT

public:
    WorkspaceAddEditPage(Registry& registry, std::optional<QString> workspaceId, QWidget* parent = nullptr);
    // Where the editor of a new workspace keeps its draft (no location opens it).
    static QString newWorkspacePlace();

    enum class Mode { Loading, Form, NotFound };
    Mode mode() const;
    bool isEditing() const { return _editing.has_value(); }
    ThemedTextField* nameField() const { return _name; }
    ThemedTextField* descriptionField() const { return _description; }
    QPushButton* saveButton() const { return _save; }
    QCheckBox* pinSwitch() const { return _pin; }
    QList<QAbstractButton*> iconTiles() const { return _iconTiles; }
    QList<QAbstractButton*> swatches() const { return _swatches; }
    QString chosenIcon() const { return _icon; }
    QColor chosenColor() const { return _color; }

    void chooseIcon(const QString& icon);
    void chooseColor(const QColor& color);
    // Saves (a second press while a save runs is ignored).
    void save();
    bool hasUnsavedChanges() const override;

protected:
    DraftPlace draftPlace() const override;
    QString pageTitle() const override;
    // The workspace is read once the page is first on screen.
    void firstFrameShown() override;
    void showSaveState() override { refreshSaveButton(); }
    void reportSaveFailure(const std::exception& error) override;
    QCoro::Task<std::optional<EditorFields::Values>> storedValues() override;

private:
    QWidget* buildForm();
    void fill(const WorkspaceModel& workspace);
    void showForm();
    void refreshChoices();
    void refreshSaveButton();
    // The workspace as the form shows it, by the names of fields().
    static EditorFields::Values values(const WorkspaceModel& workspace);
    void nameFields();

    std::optional<QString> _workspaceId;
    std::optional<WorkspaceModel> _editing;
    QString _icon;
    QColor _color;
    QWidget* _form;
    ThemedTextField* _name = nullptr;
    ThemedTextField* _description = nullptr;
    QButtonGroup* _iconGroup = nullptr;
    QList<QAbstractButton*> _iconTiles;
    QList<QAbstractButton*> _swatches;
    ProColorPicker* _custom = nullptr;
    QCheckBox* _pin = nullptr;
    QLabel* _pinTitle = nullptr;
    QPushButton* _save = nullptr;
    QProgressBar* _saveProgress = nullptr;
};
