#pragma once

#include "features/settings/models/custom_theme_model.h"

#include <QPointer>
#include <QWidget>
#include <optional>
#include <qcorotask.h>

class Registry;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class PaletteSwatches;

// Creates, edits and deletes one custom theme: its name, dark flag and the
// colour of each token.
class ThemeAddEditPage final : public QWidget {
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
    QPushButton* saveButton() const { return m_save; }
    bool isSaving() const { return m_saving; }

Q_SIGNALS:
    // The editor is done (saved, deleted or left) and may go.
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshPreview();
    void setSaving(bool saving);

    Registry& m_registry;
    std::optional<CustomThemeModel> m_theme;
    QLineEdit* _nameController;
    OrderedMap<QString> _colors;
    bool _isDark = false;
    PaletteSwatches* m_preview = nullptr;
    QCheckBox* m_dark = nullptr;
    QLabel* m_counter = nullptr;
    QPushButton* m_save = nullptr;
    QWidget* m_back = nullptr;
    bool m_saving = false;
    bool m_closed = false;
};
