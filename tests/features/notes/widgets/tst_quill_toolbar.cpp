/*
 * Exercises the note editor's formatting from the toolbar and its buttons down to the stored JSON.
 * A bench holds an editor, the controller that formats its selection and a toolbar working on that
 * controller. A test places the selection, applies a format through a control or the controller,
 * then reads the document back as JSON or asks a control what it shows. Further tests cover the
 * dialogs, the colour parsers, background layout of long notes, checklist toggling and pasted
 * HTML. Much of the checking is by exact JSON text, so attribute order and number format count.
 */
#include "core/providers/registry.h"
#include "core/richtext/delta.h"
#include "core/richtext/delta_document.h"
#include "core/utils/material_scheme.h"
#include "core/utils/text_caps.h"
#include "features/notes/widgets/quill_paper.h"
#include "features/notes/widgets/quill_toolbar.h"
#include "features/notes/widgets/rich_text_controller.h"
#include "features/notes/widgets/toolbar/align_button.h"
#include "features/notes/widgets/toolbar/color_toolbar_swatch.h"
#include "features/notes/widgets/toolbar/font_family_dropdown.h"
#include "features/notes/widgets/toolbar/font_size_button.h"
#include "features/notes/widgets/toolbar/list_button.h"
#include "features/notes/widgets/toolbar/style_button.h"
#include "shared/widgets/app_keyboard.h"
#include "support/test_main.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSlider>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>

namespace {
// An editor over a document with a toolbar working on it.
struct Bench {
    // The text must be valid delta JSON, since the parsed result is dereferenced directly. In the
    // default note "Hello world" takes positions 0 to 10 and its line end 11, so the second line
    // starts at 12; the positions passed to select() rely on this.
    explicit Bench(const QString& json = QStringLiteral("[{\"insert\":\"Hello world\\nSecond line\\n\"}]")) {
        DeltaDocument::load(*Delta::fromJson(json), editor.document());
        toolbar =
            new QuillToolbar(registry, &controller, Qt::darkBlue, Qt::blue, Qt::white,
                             QStringLiteral("#FFFFFF"), [this](const QString& color) { reported << color; });
    }
    // The destructor body runs before the members are destroyed, so the toolbar goes while the
    // registry, controller and editor it works with still exist.
    ~Bench() { delete toolbar; }

    // The anchor stays at the first position and the cursor moves to the second. Equal positions
    // give a bare cursor without a selection, which several tests need.
    void select(int from, int to) {
        QTextCursor cursor(editor.document());
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        editor.setTextCursor(cursor);
    }
    QString json() const { return DeltaDocument::read(editor.document()).toJson(); }

    Registry registry;
    NoteTextEdit editor;
    // Declared after the editor because it takes the editor's address. Members are destroyed in
    // reverse order, so the controller also goes before the editor.
    RichTextController controller{&editor};
    QuillToolbar* toolbar = nullptr;
    // The paper colours handed to the toolbar's callback, in the order they came.
    QStringList reported;
};
} // namespace

class QuillToolbarTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What screen readers are told, as the application tells them.
    void initTestCase() { AppKeyboard::install(); }

    // The rows cover two kinds of key. Inline keys such as bold or size attach to the selected
    // "Hello" and split the text after it. Line keys such as header or list attach to the newline
    // of the whole line, although only its first five characters are selected.
    void eachAttributeIsSetAndStored_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("stored");
        QTest::newRow("bold") << "bold" << QJsonValue(true)
                              << "[{\"insert\":\"Hello\",\"attributes\":{\"bold\":true}},{\"insert\":\" "
                                 "world\\nSecond line\\n\"}]";
        QTest::newRow("italic") << "italic" << QJsonValue(true)
                                << "[{\"insert\":\"Hello\",\"attributes\":{\"italic\":true}},{\"insert\":\" "
                                   "world\\nSecond line\\n\"}]";
        QTest::newRow("underline") << "underline" << QJsonValue(true)
                                   << "[{\"insert\":\"Hello\",\"attributes\":{\"underline\":true}},{"
                                      "\"insert\":\" world\\nSecond line\\n\"}]";
        QTest::newRow("strike") << "strike" << QJsonValue(true)
                                << "[{\"insert\":\"Hello\",\"attributes\":{\"strike\":true}},{\"insert\":\" "
                                   "world\\nSecond line\\n\"}]";
        QTest::newRow("font") << "font" << QJsonValue(QStringLiteral("Fira Code"))
                              << "[{\"insert\":\"Hello\",\"attributes\":{\"font\":\"Fira "
                                 "Code\"}},{\"insert\":\" world\\nSecond line\\n\"}]";
        QTest::newRow("size") << "size" << QJsonValue(17.5)
                              << "[{\"insert\":\"Hello\",\"attributes\":{\"size\":17.5}},{\"insert\":\" "
                                 "world\\nSecond line\\n\"}]";
        // A whole size is stored with its decimal, as 16.0 and not 16. The comparison is by text,
        // so this row pins that form.
        QTest::newRow("whole size") << "size" << QJsonValue(16.0)
                                    << "[{\"insert\":\"Hello\",\"attributes\":{\"size\":16.0}},{\"insert\":"
                                       "\" world\\nSecond line\\n\"}]";
        QTest::newRow("color") << "color" << QJsonValue(QStringLiteral("#f44336"))
                               << "[{\"insert\":\"Hello\",\"attributes\":{\"color\":\"#f44336\"}},{"
                                  "\"insert\":\" world\\nSecond line\\n\"}]";
        QTest::newRow("background") << "background" << QJsonValue(QStringLiteral("#ffeb3b"))
                                    << "[{\"insert\":\"Hello\",\"attributes\":{\"background\":\"#ffeb3b\"}},{"
                                       "\"insert\":\" world\\nSecond line\\n\"}]";
        QTest::newRow("header")
            << "header" << QJsonValue(2)
            << "[{\"insert\":\"Hello "
               "world\"},{\"insert\":\"\\n\",\"attributes\":{\"header\":2}},{\"insert\":\"Second line\\n\"}]";
        QTest::newRow("code block") << "code-block" << QJsonValue(true)
                                    << "[{\"insert\":\"Hello "
                                       "world\"},{\"insert\":\"\\n\",\"attributes\":{\"code-block\":true}},{"
                                       "\"insert\":\"Second line\\n\"}]";
        QTest::newRow("quote") << "blockquote" << QJsonValue(true)
                               << "[{\"insert\":\"Hello "
                                  "world\"},{\"insert\":\"\\n\",\"attributes\":{\"blockquote\":true}},{"
                                  "\"insert\":\"Second line\\n\"}]";
        QTest::newRow("checklist") << "list" << QJsonValue(QStringLiteral("unchecked"))
                                   << "[{\"insert\":\"Hello "
                                      "world\"},{\"insert\":\"\\n\",\"attributes\":{\"list\":\"unchecked\"}},"
                                      "{\"insert\":\"Second line\\n\"}]";
        QTest::newRow("align") << "align" << QJsonValue(QStringLiteral("center"))
                               << "[{\"insert\":\"Hello "
                                  "world\"},{\"insert\":\"\\n\",\"attributes\":{\"align\":\"center\"}},{"
                                  "\"insert\":\"Second line\\n\"}]";
        QTest::newRow("direction") << "direction" << QJsonValue(QStringLiteral("rtl"))
                                   << "[{\"insert\":\"Hello "
                                      "world\"},{\"insert\":\"\\n\",\"attributes\":{\"direction\":\"rtl\"}},{"
                                      "\"insert\":\"Second line\\n\"}]";
    }
    void eachAttributeIsSetAndStored() {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(QString, stored);
        Bench b;
        b.select(0, 5);
        b.controller.formatSelection(key, value);
        QCOMPARE(b.json(), stored);
        QVERIFY(b.controller.selectionStyle().contains(key));
        // Applying it again keeps it; undo takes it away.
        b.controller.formatSelection(key, value);
        QCOMPARE(b.json(), stored);
        // Two undo calls follow the two applications and must end at the untouched note. A single
        // redo is then enough to bring the attribute back.
        b.controller.undo();
        b.controller.undo();
        QCOMPARE(b.json(), QString::fromUtf8("[{\"insert\":\"Hello world\\nSecond line\\n\"}]"));
        b.controller.redo();
        QCOMPARE(b.json(), stored);
    }

    // A line format chosen on an empty line holds for the text typed into it afterwards, both in
    // the stored note and in how the text looks.
    void aLineFormatOnAnEmptyLineHoldsForTypedText_data() {
        // The last column is the JSON object expected on the line end. The test pastes it into the
        // expected document as it stands, so its spelling has to match the stored form.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("attributes");
        QTest::newRow("heading 1") << "header" << QJsonValue(1) << "{\"header\":1}";
        QTest::newRow("heading 3") << "header" << QJsonValue(3) << "{\"header\":3}";
        QTest::newRow("bullets") << "list" << QJsonValue(QStringLiteral("bullet")) << "{\"list\":\"bullet\"}";
        QTest::newRow("numbers") << "list" << QJsonValue(QStringLiteral("ordered"))
                                 << "{\"list\":\"ordered\"}";
        QTest::newRow("checklist") << "list" << QJsonValue(QStringLiteral("unchecked"))
                                   << "{\"list\":\"unchecked\"}";
        QTest::newRow("quote") << "blockquote" << QJsonValue(true) << "{\"blockquote\":true}";
        QTest::newRow("code block") << "code-block" << QJsonValue(true) << "{\"code-block\":true}";
        QTest::newRow("centred") << "align" << QJsonValue(QStringLiteral("center"))
                                 << "{\"align\":\"center\"}";
        QTest::newRow("right to left")
            << "direction" << QJsonValue(QStringLiteral("rtl")) << "{\"direction\":\"rtl\"}";
    }
    // Each format is tried on two notes: an entirely empty one, and one whose empty line follows
    // "Hello". The second shows that the format reaches the cursor's line without touching the one
    // above.
    void aLineFormatOnAnEmptyLineHoldsForTypedText() {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(QString, attributes);
        for (const QString& before :
             {QStringLiteral("[{\"insert\":\"\\n\"}]"), QStringLiteral("[{\"insert\":\"Hello\\n\\n\"}]")}) {
            Bench b(before);
            // The count includes the separator that ends the last block, so one less is the start
            // of the empty last line: 0 in the empty note, whose count is 1, and 6 after "Hello",
            // whose count is 7.
            const int emptyLine = b.editor.document()->characterCount() - 1;
            b.select(emptyLine, emptyLine);
            if (key == QLatin1String("header")) {
                // Through the toolbar's chip, as a user applies it.
                QToolButton* chip = nullptr;
                for (QToolButton* button : b.toolbar->findChildren<QToolButton*>()) {
                    if (button->text() == QStringLiteral("H") + QString::number(value.toInt()))
                        chip = button;
                }
                QVERIFY(chip);
                chip->click();
            } else {
                b.controller.formatSelection(key, value);
            }
            QTest::keyClicks(&b.editor, QStringLiteral("abc"));
            // The prefix holds a backslash and an n, as the newline is written in JSON. The line
            // "Hello" has a plain line end, so it merges with the typed text into one insert:
            // "Hello\nabc".
            const QString prefix =
                before.contains(QStringLiteral("Hello")) ? QStringLiteral("Hello\\n") : QString();
            QCOMPARE(b.json(),
                     QStringLiteral("[{\"insert\":\"%1abc\"},{\"insert\":\"\\n\",\"attributes\":%2}]")
                         .arg(prefix, attributes));
            const QTextBlock line = b.editor.document()->lastBlock();
            QCOMPARE(line.text(), QStringLiteral("abc"));
            QTextCursor typed(line);
            // A cursor without a selection reports the format of the character before it, so two
            // places into the line it reads the typed "b" and not the format of the line's start.
            typed.setPosition(line.position() + 2);
            const QTextCharFormat look = typed.charFormat();
            // What shows the format depends on the key: a heading is bold and larger, code has a
            // fixed pitch, and list lines belong to a text list. The remaining keys must not bring
            // bold with them.
            if (key == QLatin1String("header")) {
                QCOMPARE(line.blockFormat().headingLevel(), value.toInt());
                QCOMPARE(look.fontWeight(), int(QFont::Bold));
                QVERIFY2(look.fontPointSize() > 12, qPrintable(QString::number(look.fontPointSize())));
            } else if (key == QLatin1String("code-block")) {
                QVERIFY(look.fontFixedPitch());
            } else if (key == QLatin1String("list")) {
                QVERIFY(line.textList());
            } else {
                QVERIFY(look.fontWeight() != int(QFont::Bold));
            }
            // Typing on keeps the format, and the controls show it.
            QVERIFY(b.controller.selectionStyle().contains(key));
        }
    }

    void aStyleChosenAtTheCursorSurvivesALineFormat() {
        Bench b(QStringLiteral("[{\"insert\":\"\\n\"}]"));
        b.select(0, 0);
        // There is no text yet to carry the italic, so it is held at the cursor. The heading
        // applied next must not wipe it before the first letter is typed.
        b.controller.formatSelection(QStringLiteral("italic"), true);
        b.controller.formatSelection(QStringLiteral("header"), 1);
        QTest::keyClicks(&b.editor, QStringLiteral("abc"));
        // The text stores italic alone. The bold look of a heading comes from the header attribute
        // on the line end and must not leak into the text as an attribute of its own.
        QCOMPARE(b.json(), QStringLiteral("[{\"insert\":\"abc\",\"attributes\":{\"italic\":true}},"
                                          "{\"insert\":\"\\n\",\"attributes\":{\"header\":1}}]"));
        QTextCursor typed(b.editor.document());
        typed.setPosition(2);
        QVERIFY(typed.charFormat().fontItalic());
        QCOMPARE(typed.charFormat().fontWeight(), int(QFont::Bold));
        // Taking the heading away on the line gives its text the body look back.
        b.controller.formatSelection(QStringLiteral("header"), QJsonValue());
        // The cursor made before the change still points into the same text, so it reads the
        // letter's new format.
        QCOMPARE(typed.charFormat().fontWeight(), int(QFont::Normal));
    }

    // Both kinds live under the one "list" key, so the second overwrites the first. A bare cursor
    // is enough here, because a list format applies to the whole line.
    void aBlockValueIsReplacedByAnotherOfTheSameKey() {
        Bench b;
        b.select(0, 0);
        b.controller.formatSelection(QStringLiteral("list"), QStringLiteral("ordered"));
        b.controller.formatSelection(QStringLiteral("list"), QStringLiteral("bullet"));
        QCOMPARE(b.json(), QString::fromUtf8("[{\"insert\":\"Hello "
                                             "world\"},{\"insert\":\"\\n\",\"attributes\":{\"list\":"
                                             "\"bullet\"}},{\"insert\":\"Second line\\n\"}]"));
    }

    void styleButtonsFollowTheSelection() {
        Bench b;
        // These buttons are made apart from the toolbar's own and share the bench's controller.
        // Declared after the bench, they are destroyed before that controller.
        StyleButton bold(&b.controller, QStringLiteral("bold"), QStringLiteral("B"), QStringLiteral("Bold"));
        ListButton bullets(&b.controller, QStringLiteral("bullet"), QStringLiteral("•"),
                           QStringLiteral("Bullets"));
        b.select(0, 5);
        QVERIFY(!bold.isActive());
        bold.click();
        QVERIFY(bold.isActive());
        // A tap on an active style keeps it.
        bold.click();
        QVERIFY(bold.isActive());
        QVERIFY(b.json().contains(QStringLiteral("\"bold\":true")));
        // Any list kind lights every list button.
        b.controller.formatSelection(QStringLiteral("list"), QStringLiteral("ordered"));
        QVERIFY(bullets.isActive());
        // Positions 13 to 14 lie in the second line, past the line end at 11, so neither the bold
        // word nor the list line is under the selection and both buttons must go out.
        b.select(13, 14);
        QVERIFY(!bold.isActive());
        QVERIFY(!bullets.isActive());
    }

    // On the toolbar of a light palette as of a dark one, a style button's glyph reads against
    // the toolbar (4.5:1) whether the style is on or off, and the two states look different; on a
    // dark toolbar it is white when on and grey when off. The toolbar makes its buttons before it
    // places them, as here.
    // The toolbar's toggles tell a screen reader the state they show: Bold is on once Ctrl+B
    // makes the selection bold, an alignment once the line has one; the size button says the
    // size it shows.
    void togglesTellTheirStateAndTheSizeItsValue() {
        Bench b;
        // The state is a snapshot, so the helper asks the accessible interface anew on each call
        // instead of keeping an earlier answer.
        const auto stateOf = [](QWidget* toggle) {
            return QAccessible::queryAccessibleInterface(toggle)->state();
        };
        const QList<StyleButton*> styles = b.toolbar->findChildren<StyleButton*>();
        const auto bold = std::find_if(styles.cbegin(), styles.cend(), [](const StyleButton* button) {
            return button->attribute() == QLatin1String("bold");
        });
        QVERIFY(bold != styles.cend());
        QCOMPARE(QAccessible::queryAccessibleInterface(*bold)->role(), QAccessible::CheckBox);
        // The shortcut arrives as a key press in the editor, not as a call on the controller, so
        // the window is shown and made active first.
        b.editor.show();
        QApplication::setActiveWindow(&b.editor);
        QVERIFY(QTest::qWaitForWindowActive(&b.editor));
        b.select(0, 5);
        QVERIFY(stateOf(*bold).checkable && !stateOf(*bold).checked);
        QTest::keyClick(&b.editor, Qt::Key_B, Qt::ControlModifier);
        QVERIFY((*bold)->isActive());
        QVERIFY(stateOf(*bold).checked);
        b.select(13, 14);
        QVERIFY(!stateOf(*bold).checked);

        AlignButton* align = b.toolbar->findChild<AlignButton*>();
        QVERIFY(align);
        QVERIFY(!stateOf(align).checked);
        // The line is centred without asking which alignment the found button stands for: an align
        // button lights for any alignment, not just its own.
        b.controller.formatSelection(QStringLiteral("align"), QStringLiteral("center"));
        QVERIFY(stateOf(align).checked);

        // No size was set on the selected text, so the name carries the 16 that the button shows
        // by default.
        QCOMPARE(QAccessible::queryAccessibleInterface(b.toolbar->fontSize())->text(QAccessible::Name),
                 QStringLiteral("Font Size: 16"));
    }

    // The test looks for the row named "dark" to decide whether to check for grey and white, so
    // renaming that row would silently drop those checks.
    void styleButtonsReadOnLightAndDarkToolbars_data() {
        QTest::addColumn<QColor>("bar");
        QTest::addColumn<QColor>("text");
        QTest::newRow("light") << QColor(0x8F, 0xA8, 0xE8) << QColor(0x1A, 0x1A, 0x2E);
        QTest::newRow("dark") << QColor(0x1E, 0x10, 0x5C) << QColor(Qt::white);
        QTest::newRow("pale") << QColor(0xFF, 0xF9, 0xE6) << QColor(0x33, 0x33, 0x33);
    }

    void styleButtonsReadOnLightAndDarkToolbars() {
        QFETCH(QColor, bar);
        QFETCH(QColor, text);
        Bench b;
        QWidget toolbar;
        QPalette palette = toolbar.palette();
        palette.setColor(QPalette::Window, bar);
        palette.setColor(QPalette::WindowText, text);
        toolbar.setPalette(palette);
        // Made without a parent and placed afterwards, so its colours have to follow the palette
        // of the bar it is moved into. From then on the bar owns it, and the bar is destroyed
        // before the bench.
        auto* bold = new StyleButton(&b.controller, QStringLiteral("bold"), QStringLiteral("B"),
                                     QStringLiteral("Bold"));
        bold->setParent(&toolbar);
        const auto glyph = [bold] {
            // The property must follow a brace, a semicolon or a space, so that "color" inside
            // "background-color" is not taken for the glyph's colour. The first match counts, and
            // only six-digit values are recognised.
            const QRegularExpression colour(QStringLiteral("[{;] *color: *(#[0-9a-fA-F]{6})"));
            return QColor(colour.match(bold->styleSheet()).captured(1));
        };
        const bool dark = QTest::currentDataTag() == QLatin1String("dark");
        b.select(0, 5);
        // Kept from the off state, both as the message of a failed contrast check and to show at
        // the end that switching on changed the look.
        const QString off = bold->styleSheet();
        QVERIFY2(contrastRatio(glyph(), bar) >= 4.5, qPrintable(off));
        if (dark)
            QCOMPARE(glyph().saturation(), 0);
        bold->click();
        QVERIFY(bold->isActive());
        QVERIFY2(contrastRatio(glyph(), bar) >= 4.5, qPrintable(bold->styleSheet()));
        if (dark)
            QCOMPARE(glyph(), QColor(Qt::white));
        QVERIFY(bold->styleSheet() != off);
    }

    void everyAlignButtonLightsForAnyAlignButOnlyTheMatchingDirection() {
        Bench b;
        AlignButton left(b.registry, &b.controller, QStringLiteral("align"), QStringLiteral("left"),
                         QStringLiteral("icon-align-left"), QStringLiteral("note_align_left"),
                         QStringLiteral("Left"));
        AlignButton justify(b.registry, &b.controller, QStringLiteral("align"), QStringLiteral("justify"),
                            QStringLiteral("icon-align-justify"), QStringLiteral("note_align_justify"),
                            QStringLiteral("J"));
        AlignButton ltr(b.registry, &b.controller, QStringLiteral("direction"), QStringLiteral("ltr"),
                        QStringLiteral("icon-direction-left"), QStringLiteral("note_direction_ltr"),
                        QStringLiteral("L"));
        AlignButton rtl(b.registry, &b.controller, QStringLiteral("direction"), QStringLiteral("rtl"),
                        QStringLiteral("icon-direction-right"), QStringLiteral("note_direction_rtl"),
                        QStringLiteral("R"));
        b.select(2, 2);
        QVERIFY(!left.isHighlighted() && !justify.isHighlighted());
        // Centre is the value of neither button, yet both light, since any alignment on the line
        // counts. The direction buttons stay dark because they look at another key.
        b.controller.formatSelection(QStringLiteral("align"), QStringLiteral("center"));
        QVERIFY(left.isHighlighted());
        QVERIFY(justify.isHighlighted());
        QVERIFY(!ltr.isHighlighted() && !rtl.isHighlighted());
        rtl.click();
        QVERIFY(rtl.isHighlighted());
        QVERIFY(!ltr.isHighlighted());
        // Choosing the other direction replaces the first under the same key, so exactly one of
        // the pair is lit.
        ltr.click();
        QVERIFY(ltr.isHighlighted() && !rtl.isHighlighted());
    }

    void clearFormattingRemovesInlineStylesOnly() {
        Bench b(QString::fromUtf8(
            "[{\"insert\":\"Styled\",\"attributes\":{\"bold\":true,\"italic\":true,\"underline\":true,"
            "\"strike\":true,\"color\":\"#ff0000\",\"background\":\"#00ff00\",\"link\":\"https://"
            "a.example\",\"code\":true,\"font\":\"Lato\",\"size\":20.0}},{\"insert\":\"\\n\",\"attributes\":{"
            "\"header\":1,\"align\":\"center\"}}]"));
        // A collapsed cursor changes nothing.
        const QString before = b.json();
        b.select(3, 3);
        // Called directly on a bare cursor first; the real clearing below goes through the
        // toolbar's button with the word selected.
        QuillToolbar::_clearFormatting(&b.controller);
        QCOMPARE(b.json(), before);
        b.select(0, 6);
        b.toolbar->clearButton()->click();
        // Font and size stay on the text, and the line keeps its heading and alignment; the other
        // eight inline attributes are gone. The line's keys come back in alphabetical order, align
        // before header, although the note was loaded with them the other way round.
        QCOMPARE(b.json(), QString::fromUtf8(
                               "[{\"insert\":\"Styled\",\"attributes\":{\"font\":\"Lato\",\"size\":20.0}},{"
                               "\"insert\":\"\\n\",\"attributes\":{\"align\":\"center\",\"header\":1}}]"));
    }

    void linksAreCompletedAndAnEmptyFieldRemovesThem_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("no scheme") << " example.com/a "
                                   << "https://example.com/a";
        QTest::newRow("https kept") << "https://x.example"
                                    << "https://x.example";
        QTest::newRow("http kept") << "http://x.example"
                                   << "http://x.example";
        QTest::newRow("emptied") << "   "
                                 << "";
    }
    void linksAreCompletedAndAnEmptyFieldRemovesThem() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        Bench b;
        b.select(0, 5);
        // A link is set beforehand so that the emptied row has one to remove and the other rows
        // have one to replace.
        QuillToolbar::applyLink(&b.controller, QStringLiteral("https://before.example"));
        QuillToolbar::applyLink(&b.controller, typed);
        const QJsonValue link = b.controller.selectionStyle().value(QStringLiteral("link"));
        QCOMPARE(link.toString(), stored);
        // A missing key and a stored empty text both read as an empty string, so this check tells
        // them apart: after an emptied field the key itself must be gone.
        QCOMPARE(link.isUndefined(), stored.isEmpty());
    }

    void theSizeDialogTakesOnlySizesFrom8To72() {
        FontSizeDialog dialog(16);
        QCOMPARE(dialog.field()->text(), QStringLiteral("16"));
        // Text that is out of range or no number leaves the pending size at the last good one: 7,
        // 73 and "abc" all keep 16, and 17.5 is then taken.
        dialog.field()->setText(QStringLiteral("7"));
        QCOMPARE(dialog.pendingSize(), 16.0);
        dialog.field()->setText(QStringLiteral("73"));
        QCOMPARE(dialog.pendingSize(), 16.0);
        dialog.field()->setText(QStringLiteral("abc"));
        QCOMPARE(dialog.pendingSize(), 16.0);
        dialog.field()->setText(QStringLiteral("17.5"));
        QCOMPARE(dialog.pendingSize(), 17.5);
        // Field and slider share one pending size: moving the slider replaces the 17.5 typed
        // before and rewrites the field.
        dialog.slider()->setValue(40);
        QCOMPARE(dialog.pendingSize(), 40.0);
        QCOMPARE(dialog.field()->text(), QStringLiteral("40"));

        Bench b;
        b.select(0, 5);
        // The dialog is open when the click returns; its Apply applies the size.
        b.toolbar->fontSize()->click();
        // The guarded pointer turns null when the dialog is destroyed, which lets the test wait
        // for a closed dialog to go away.
        QPointer<FontSizeDialog> open = b.toolbar->fontSize()->openDialog();
        QVERIFY(open && open->isVisible());
        open->field()->setText(QStringLiteral("17.5"));
        open->accept();
        QTRY_COMPARE(b.toolbar->fontSize()->fontSize(), 17.5);
        QTRY_VERIFY(!open);
        // The button shows the size rounded to a whole number, 18, while the stored note keeps
        // 17.5.
        QCOMPARE(b.toolbar->fontSize()->text(), QStringLiteral("18"));
        QVERIFY(b.json().contains(QStringLiteral("\"size\":17.5")));
    }

    void theFontListAppliesItsOwnChoice() {
        Bench b;
        QCOMPARE(FontFamilyDropdown::families().size(), 15);
        // The note names no font at this point; this is the choice shown before one is made.
        QCOMPARE(b.toolbar->fontFamily()->selectedFont(), QStringLiteral("Roboto"));
        b.select(0, 5);
        b.toolbar->fontFamily()->choose(QStringLiteral("Merriweather"));
        QVERIFY(b.json().contains(QStringLiteral("\"font\":\"Merriweather\"")));
        // What the cursor moves over does not change the shown choice.
        b.select(8, 9);
        QCOMPARE(b.toolbar->fontFamily()->selectedFont(), QStringLiteral("Merriweather"));
    }

    void colourDotsAndPaperPresetsReportTheirText() {
        Bench b;
        QCOMPARE(ColorToolbarSwatch::dotColors().size(), 9);
        // With true as its second argument the swatch colours the background of the text, as the
        // stored key below shows.
        ColorToolbarSwatch swatch(&b.controller, true, Qt::gray);
        b.select(0, 5);
        // Dots are counted from zero, so this is the third one, whose colour is #f44336.
        swatch.dots().at(2)->click();
        QVERIFY(b.json().contains(QStringLiteral("\"background\":\"#f44336\"")));

        QCOMPARE(b.toolbar->paperPresets().size(), 11);
        b.toolbar->paperPresets().at(6)->click();
        QCOMPARE(b.reported, QStringList{QStringLiteral("#1a1a1a")});
        // The same colour from the picker reads the same.
        QCOMPARE(QuillToolbar::_colorToHexOpaque(QuillToolbar::_parseHex(QStringLiteral("#1a1a1a"))),
                 QStringLiteral("#1a1a1a"));
        // A preset is marked by comparing text, not colour: the lower-case form marks it and the
        // same colour in upper case does not. That is why the picker's round trip above has to
        // give lower case.
        b.toolbar->setPaperColor(QStringLiteral("#1a1a1a"));
        QVERIFY(b.toolbar->paperPresets().at(6)->property("marked").toBool());
        b.toolbar->setPaperColor(QStringLiteral("#1A1A1A"));
        QVERIFY(!b.toolbar->paperPresets().at(6)->property("marked").toBool());
    }

    void theTabsSwitch() {
        Bench b;
        QCOMPARE(b.toolbar->selectedTab(), 0);
        QCOMPARE(b.toolbar->tabButtons().size(), 4);
        QCOMPARE(b.toolbar->tabButtons().at(1)->text(), QStringLiteral("Colour"));
        b.toolbar->tabButtons().at(3)->click();
        QCOMPARE(b.toolbar->selectedTab(), 3);
    }

    // The font tab's row runs in the reading direction, as its H1-H3 group does: from the right
    // edge, right to left.
    void theRowRunsInTheReadingDirection_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    void theRowRunsInTheReadingDirection() {
        QFETCH(Qt::LayoutDirection, direction);
        Bench b;
        // Set before the toolbar is shown, so the row is already laid out in this direction when
        // the buttons are measured.
        b.toolbar->setLayoutDirection(direction);
        b.toolbar->resize(900, 200);
        b.toolbar->show();
        QVERIFY(QTest::qWaitForWindowExposed(b.toolbar));
        QWidget* row = b.toolbar->tabContent(0);
        // Gives the horizontal centre of the button with this text, in the row's own coordinates.
        // Buttons can sit in nested groups, so their places have to be mapped to the row before
        // they compare.
        const auto x = [row](const QString& text) {
            for (QAbstractButton* button : row->findChildren<QAbstractButton*>()) {
                if (button->text() == text)
                    return button->mapTo(row, QPoint(button->width() / 2, 0)).x();
            }
            return -1;
        };
        // Reading order: B, I, U, S, H1, H2, H3, …
        const QList<int> along{x(QStringLiteral("B")), x(QStringLiteral("I")), x(QStringLiteral("H1")),
                               x(QStringLiteral("H2")), x(QStringLiteral("H3"))};
        // A button that was not found yields -1, which could pass for the leftmost place in the
        // comparison below, so it is ruled out first.
        QVERIFY(!along.contains(-1));
        // Neighbours are compared in pairs from the second on: each centre must lie to the right
        // of the one before it, or to its left when the direction is right to left.
        for (qsizetype i = 1; i < along.size(); ++i)
            QVERIFY2(direction == Qt::LeftToRight ? along.at(i - 1) < along.at(i)
                                                  : along.at(i - 1) > along.at(i),
                     qPrintable(QStringLiteral("%1 then %2").arg(along.at(i - 1)).arg(along.at(i))));
    }

    // The link field holds a paste at the cap of a link (as a page's cover link), so that a note
    // is never given a link of megabytes.
    void theLinkFieldHoldsAPasteAtItsCap() {
        Bench b;
        b.toolbar->show();
        b.select(0, 5);
        // The dialog is open when the click returns.
        b.toolbar->linkButton()->click();
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto* field = dialog->findChild<QLineEdit*>();
        QVERIFY(field);
        // The 20,000 characters go in through insert(), which the field cuts at its maximum
        // length, as it does a paste.
        field->insert(QString(20'000, QLatin1Char('x')));
        // The limit is looked up under the cover link's name and not written out, so the test
        // follows if that cap changes.
        QCOMPARE(field->text().size(), TextCaps::madeCap(u"cover_image"));
        // Rejecting the dialog should also destroy it. The guarded pointer shows when that has
        // happened, and the plain one must not be used after it.
        const QPointer<QDialog> open(dialog);
        dialog->reject();
        QTRY_VERIFY(!open);
    }

    // With eight digits the first two are the alpha, so #80112233 is 11 22 33 at alpha 80. Three
    // digits are each doubled, so #abc becomes AA BB CC. Anything unreadable gives white,
    // including "#+12345": it has the right length, and a number conversion that accepts a sign
    // would let it through.
    void parseHex_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        QTest::newRow("six") << "#FFF9E6" << QColor(0xFF, 0xF9, 0xE6);
        QTest::newRow("no hash") << "F0F8FF" << QColor(0xF0, 0xF8, 0xFF);
        QTest::newRow("eight") << "#80112233" << QColor(0x11, 0x22, 0x33, 0x80);
        QTest::newRow("three") << "#abc" << QColor(0xAA, 0xBB, 0xCC);
        QTest::newRow("not hex") << "#GGHHII" << QColor(Qt::white);
        QTest::newRow("sign") << "#+12345" << QColor(Qt::white);
        QTest::newRow("empty") << "" << QColor(Qt::white);
    }
    void parseHex() {
        QFETCH(QString, text);
        QFETCH(QColor, color);
        // Packed values are compared, so the alpha counts along with the three colours.
        QCOMPARE(QuillToolbar::_parseHex(text).rgba(), color.rgba());
    }

    // The result has six lower-case digits whatever the alpha: F4 43 36 at alpha 20 still gives
    // #f44336.
    void colorToHexOpaque_data() {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("text");
        QTest::newRow("opaque") << QColor(0x1A, 0x1A, 0x1A) << "#1a1a1a";
        QTest::newRow("alpha dropped") << QColor(0xF4, 0x43, 0x36, 0x20) << "#f44336";
        QTest::newRow("black") << QColor(Qt::black) << "#000000";
        QTest::newRow("white") << QColor(Qt::white) << "#ffffff";
    }
    void colorToHexOpaque() {
        QFETCH(QColor, color);
        QFETCH(QString, text);
        QCOMPARE(QuillToolbar::_colorToHexOpaque(color), text);
    }

    // The paper has a parser of its own, held here to the same forms as the toolbar's: optional
    // hash, leading alpha in eight digits, doubled short digits and white for junk. A colour must
    // read the same in both places.
    void paperParseColor_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        QTest::newRow("cream") << "#FFF9E6" << QColor(0xFF, 0xF9, 0xE6);
        QTest::newRow("half") << "#80FFF9E6" << QColor(0xFF, 0xF9, 0xE6, 0x80);
        QTest::newRow("no hash") << "F0F8FF" << QColor(0xF0, 0xF8, 0xFF);
        QTest::newRow("three digits") << "#abc" << QColor(0xAA, 0xBB, 0xCC);
        QTest::newRow("junk") << "#zz" << QColor(Qt::white);
    }
    void paperParseColor() {
        QFETCH(QString, text);
        QFETCH(QColor, color);
        QCOMPARE(QuillPaper::_parseColor(text).rgba(), color.rgba());
    }

    // A long note shows at once and the rest of it is laid out while the window is idle; the
    // scroll bar then spans the whole note.
    void aLongNoteIsLaidOutInTheBackground() {
        // Gives 8000 lines, plain and bulleted in turn, so that laying them out takes longer than
        // showing the window does.
        Delta delta;
        for (int i = 0; i < 4000; ++i) {
            delta.insert(QStringLiteral("Line %1 with a few words on it\n").arg(i));
            delta.insert(QStringLiteral("item\n"),
                         QJsonObject{{QStringLiteral("list"), QStringLiteral("bullet")}});
        }
        NoteTextEdit editor;
        DeltaDocument::load(delta, editor.document());
        editor.setTextCursor(QTextCursor(editor.document()));
        editor.resize(500, 300);
        editor.show();
        // Checked straight after show(), before the test waits and gives the event loop time for
        // the rest of the layout.
        QVERIFY(!editor.isLaidOut());
        QTRY_VERIFY(editor.isLaidOut());
        // The scroll range is the document's height less the visible part: 5000 in a viewport of
        // 300 leaves 4700. The check below allows two pixels of difference for rounding.
        const int full =
            int(editor.document()->documentLayout()->documentSize().height()) - editor.viewport()->height();
        QTRY_VERIFY2(
            qAbs(editor.verticalScrollBar()->maximum() - full) <= 2,
            qPrintable(QStringLiteral("%1 vs %2").arg(editor.verticalScrollBar()->maximum()).arg(full)));
        // A narrower editor lays it out again the same way.
        editor.resize(300, 300);
        QTRY_VERIFY(editor.isLaidOut());
        QTest::keyClicks(&editor, QStringLiteral("x"));
        QCOMPARE(editor.document()->begin().text(), QStringLiteral("xLine 0 with a few words on it"));
    }

    void aChecklistItemIsTickedInTheStoredNote() {
        Bench b(QString::fromUtf8(
            "[{\"insert\":\"task\"},{\"insert\":\"\\n\",\"attributes\":{\"list\":\"unchecked\"}}]"));
        // Toggled by a direct call and not through a click on the box. The state sits on the line
        // end, so the text insert is the same before and after, and a second call restores the
        // first state.
        b.editor.toggleChecklistItem(0);
        QCOMPARE(b.json(),
                 QString::fromUtf8(
                     "[{\"insert\":\"task\"},{\"insert\":\"\\n\",\"attributes\":{\"list\":\"checked\"}}]"));
        b.editor.toggleChecklistItem(0);
        QCOMPARE(b.json(),
                 QString::fromUtf8(
                     "[{\"insert\":\"task\"},{\"insert\":\"\\n\",\"attributes\":{\"list\":\"unchecked\"}}]"));
    }

    // Outside HTML goes through the sanitising converter: scripts and handlers never arrive, and
    // the formatting that stays is stored as attributes.
    void pastedHtmlIsSanitised() {
        Bench b(QString::fromUtf8("[{\"insert\":\"\\n\"}]"));
        QMimeData data;
        // One style that should survive is mixed with a click handler, a script, a javascript link
        // and a local image, so that a single paste covers them all.
        data.setHtml(
            QStringLiteral("<p><b onclick=\"x()\">Bold</b><script>alert(1)</script>"
                           "<a href=\"javascript:evil()\">bad</a><img src=\"file:///etc/passwd\"></p>"));
        // The data is handed over directly, so the test neither needs nor changes the system
        // clipboard.
        b.editor.pasteMimeData(&data);
        const QString json = b.json();
        QVERIFY2(json.contains(QString::fromUtf8("{\"insert\":\"Bold\",\"attributes\":{\"bold\":true}}")),
                 qPrintable(json));
        // Each word searched for occurs in just one part of the pasted HTML: "alert" in the
        // script, "javascript" in the link and "passwd" in the image address. A failure therefore
        // names the part that came through.
        QVERIFY(!json.contains(QStringLiteral("alert")));
        QVERIFY(!json.contains(QStringLiteral("javascript")));
        QVERIFY(!json.contains(QStringLiteral("passwd")));
        QVERIFY(
            b.editor.loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("file:///etc/hostname")))
                .value<QImage>()
                .width() <= 1);
    }
};

TOLVANE_TEST_MAIN(QuillToolbarTest)
#include "tst_quill_toolbar.moc"
