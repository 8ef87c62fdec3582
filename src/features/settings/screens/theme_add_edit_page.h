#pragma once

#include "features/settings/models/custom_theme_model.h"
#include "shared/widgets/editor_page.h"

#include <optional>
#include <qcorotask.h>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class PaletteSwatches;

// Creates, edits and deletes one custom theme: its name, dark flag and the
// colour of each token. It lives in the theme page, not on the router: leaving it emits closed().
class ThemeAddEditPage final : public EditorPage {
    Q_OBJECT

public:
    static constexpr int maxNameLength = 50;

    ThemeAddEditPage(Registry& registry, std::optional<CustomThemeModel> theme, QWidget* parent = nullptr);

    QCoro::Task<> save();
    QCoro::Task<> confirmDelete();
    // Sets a token's colour as the picker reports it (red, green and blue only).
    void pickColor(const QString& token, const QColor& color);

    const OrderedMap<QString>& colors() const { return _colors; }
    bool isDark() const { return _isDark; }
    QLineEdit* nameField() const { return _nameController; }
    QPushButton* saveButton() const { return _save; }
    // The theme is only kept by Save; leaving never asks.
    bool hasUnsavedChanges() const override { return false; }

Q_SIGNALS:
    // The editor is done (saved, deleted or left) and may go.
    void closed();

protected:
    QString pageTitle() const override;
    void showSaveState() override;
    void reportSaveFailure(const std::exception& error) override;
    void resizeEvent(QResizeEvent* event) override;
    QCoro::Task<std::optional<EditorFields::Values>> storedValues() override;

private:
    QWidget* buildForm();
    void refreshPreview();
    // The theme as the form shows it, by the names of fields(): its name, dark flag and one
    // field per colour ("colors/" and the token).
    static EditorFields::Values values(const CustomThemeModel& theme);

    std::optional<CustomThemeModel> _theme;
    QLineEdit* _nameController;
    OrderedMap<QString> _colors;
    bool _isDark = false;
    PaletteSwatches* _preview = nullptr;
    QCheckBox* _dark = nullptr;
    QLabel* _counter = nullptr;
    QPushButton* _save = nullptr;
    QWidget* _back = nullptr;
    bool _closed = false;
};
