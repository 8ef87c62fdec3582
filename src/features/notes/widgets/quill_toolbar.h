#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class FontFamilyDropdown;
class FontSizeButton;
class QPushButton;
class QStackedWidget;
class QToolButton;
class ProColorPicker;
class Registry;
class RichTextController;

// The formatting bar of the note editor: four tabs (Font, Colour, Align, List) of controls that
// format the editor's selection, and the paper colour of the note.
class QuillToolbar final : public QWidget {
    Q_OBJECT

public:
    using PaperColorChanged = std::function<void(const QString&)>;

    QuillToolbar(Registry& registry, RichTextController* controller, const QColor& backgroundColor,
                 const QColor& accentColor, const QColor& textColor, const QString& paperColor,
                 PaperColorChanged onPaperColorChanged, QWidget* parent = nullptr);

    int selectedTab() const { return _selectedTab; }
    void selectTab(int index);
    void setPaperColor(const QString& paperColor);
    QString paperColor() const { return m_paperColor; }

    QList<QPushButton*> tabButtons() const { return m_tabButtons; }
    QWidget* tabContent(int index) const;
    FontFamilyDropdown* fontFamily() const { return m_fontFamily; }
    FontSizeButton* fontSize() const { return m_fontSize; }
    QList<QToolButton*> paperPresets() const { return m_paperPresets; }
    ProColorPicker* paperPicker() const { return m_paperPicker; }
    QToolButton* linkButton() const { return m_link; }
    QToolButton* clearButton() const { return m_clear; }

    static const QStringList& paperPresetColors();

    // Link dialog: shows the selection's link and applies (or, emptied, removes) it.
    void _showLinkDialog();
    // The link dialog's Save: trimmed; "https://" in front unless it starts with "http"; empty
    // removes the link.
    static void applyLink(RichTextController* controller, const QString& text);
    // Removes bold, italic, underline, strike, colour, background, link and code from a
    // selection that is not collapsed.
    static void _clearFormatting(RichTextController* controller);
    // "#rrggbb"/"#aarrggbb" (the "#" optional); white for anything else.
    static QColor _parseHex(const QString& text);
    // "#" and red, green, blue in two lower-case digits each; alpha dropped.
    static QString _colorToHexOpaque(const QColor& color);

private:
    QWidget* _buildFontTab();
    QWidget* _buildColourTab(const QColor& pickerStart);
    QWidget* _buildAlignTab();
    QWidget* _buildListTab();
    QWidget* _buildHeaderButtons();
    QWidget* _wrapSection(const QList<QWidget*>& controls);
    QToolButton* plainButton(const QString& glyph, const QString& tooltip);
    void refreshTabs();
    void refreshPaperPresets();

    Registry& m_registry;
    QPointer<RichTextController> m_controller;
    QColor m_background;
    QColor m_accent;
    QColor m_text;
    QString m_paperColor;
    PaperColorChanged m_onPaperColorChanged;
    int _selectedTab = 0;

    QList<QPushButton*> m_tabButtons;
    QStackedWidget* m_tabs = nullptr;
    FontFamilyDropdown* m_fontFamily = nullptr;
    FontSizeButton* m_fontSize = nullptr;
    QList<QToolButton*> m_paperPresets;
    ProColorPicker* m_paperPicker = nullptr;
    QToolButton* m_link = nullptr;
    QToolButton* m_clear = nullptr;
};
