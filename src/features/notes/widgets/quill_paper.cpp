#include "features/notes/widgets/quill_paper.h"

#include "core/platform/url_opener.h"
#include "core/richtext/delta_attributes.h"
#include "core/richtext/delta_document.h"
#include "core/richtext/html_to_delta.h"
#include "core/utils/asset_loader.h"
#include "core/utils/color_utils.h"
#include "core/utils/html_resources.h"
#include "core/utils/html_sanitizer.h"
#include "core/utils/material_scheme.h"
#include "core/utils/text_caps.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "shared/widgets/editor_support.h"
#include "shared/widgets/field_ink.h"
#include "shared/widgets/snack_bar.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QInputMethodEvent>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QVBoxLayout>
#include <algorithm>

NoteTextEdit::NoteTextEdit(QWidget* parent)
    : QTextEdit(parent)
    , _layoutTimer(new QTimer(this)) {
    _layoutTimer->setInterval(0);
    connect(_layoutTimer, &QTimer::timeout, this, &NoteTextEdit::layoutSlice);
    setAcceptRichText(true);
    setFrameShape(QFrame::NoFrame);
    // The editor scrolls its own text, so a long note never lays out one giant widget.
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(false);
    setAccessibleName(t().noteContent());
    // Body text at the 16 px the note's own sizes are measured against.
    QFont body = document()->defaultFont();
    body.setPixelSize(16);
    document()->setDefaultFont(body);
    viewport()->setCursor(Qt::IBeamCursor);
    holdDirections(document(), false);
}

namespace {
// True when a line with this text could be given a right-to-left direction by its letters.
bool hasRightToLeftLetter(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        const QChar::Direction direction = QChar::direction(c);
        if (direction == QChar::DirR || direction == QChar::DirAL)
            return true;
    }
    return false;
}

void setTextDirection(QTextDocument* document, Qt::LayoutDirection direction) {
    QTextOption option = document->defaultTextOption();
    if (option.textDirection() == direction)
        return;
    option.setTextDirection(direction);
    document->setDefaultTextOption(option);
}
} // namespace

void NoteTextEdit::setDocument(QTextDocument* document) {
    // Before the editor lays it out: a new direction lays out the whole document again.
    holdDirections(document, _heldLeftToRight);
    QTextEdit::setDocument(document);
}

QTextDocument* NoteTextEdit::releaseDocument() {
    stopBackgroundLayout();
    QTextDocument* released = document();
    // The text control deletes a document it owns when another takes its place.
    released->setParent(nullptr);
    auto* empty = new QTextDocument(this);
    empty->setDefaultFont(released->defaultFont());
    setDocument(empty);
    return released;
}

void NoteTextEdit::holdDirections(QTextDocument* document, bool heldBefore) {
    disconnect(_edits);
    _heldLeftToRight = false;
    const Qt::LayoutDirection direction = document->defaultTextOption().textDirection();
    // A document made with the settings of one held here (a note read anew) left the directions
    // to the letters too; any other fixed direction is kept.
    if (direction != Qt::LayoutDirectionAuto && !(heldBefore && direction == Qt::LeftToRight))
        return;
    if (hasRightToLeftLetter(document->toRawText())) {
        setTextDirection(document, Qt::LayoutDirectionAuto);
        return;
    }
    setTextDirection(document, Qt::LeftToRight);
    _heldLeftToRight = true;
    _edits =
        connect(document, &QTextDocument::contentsChange, this,
                [this, document](int from, int, int added) { releaseDirections(document, from, added); });
}

void NoteTextEdit::releaseDirections(QTextDocument* edited, int from, int added) {
    QTextCursor range(edited);
    range.setPosition(std::min(from, edited->characterCount() - 1));
    range.setPosition(std::min(from + added, edited->characterCount() - 1), QTextCursor::KeepAnchor);
    if (!hasRightToLeftLetter(range.selectedText()))
        return;
    disconnect(_edits);
    _heldLeftToRight = false;
    setTextDirection(edited, Qt::LayoutDirectionAuto);
}

QVariant NoteTextEdit::loadResource(int type, const QUrl& name) {
    if (type == QTextDocument::ImageResource) {
        if (const std::optional<QImage> image = HtmlSanitizer::decodeRasterDataImage(name.toString()))
            return *image;
        if (const std::optional<QString> asset = HtmlResources::assetPath(name)) {
            QImage image;
            if (image.load(AssetLoader::forDrawing().path(*asset)))
                return image;
        }
        // An empty picture, so that the toolkit never looks for the address on disk itself.
        QImage blank(1, 1, QImage::Format_ARGB32);
        blank.fill(Qt::transparent);
        return blank;
    }
    if (const std::optional<QByteArray> payload = HtmlResources::decodeDataUrl(name))
        return *payload;
    return QVariant();
}

bool NoteTextEdit::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasHtml() || source->hasText();
}

void NoteTextEdit::insertFromMimeData(const QMimeData* source) {
    finishLayout();
    QTextCursor cursor = textCursor();
    // More than a whole note may hold does not go in at all: the user is told, the note unchanged.
    const qsizetype cap = TextCaps::madeCap(u"delta_json");
    const auto refuse = [this, cap](qsizetype size) {
        SnackBar::show(this, t().noteTooLong(size, cap), EditorSupport::errorColor);
    };
    if (source->hasHtml()) {
        const std::optional<Delta> delta = htmlToDelta(source->html());
        if (delta && !delta->isEmpty()) {
            if (const qsizetype size = delta->toJson().size(); size > cap) {
                refuse(size);
                return;
            }
            QTextDocument scratch;
            DeltaDocument::load(*delta, &scratch);
            // The converter ends the document with a line break; a paste into a line keeps it.
            QTextCursor all(&scratch);
            all.movePosition(QTextCursor::End);
            all.movePosition(QTextCursor::Start, QTextCursor::KeepAnchor);
            cursor.insertFragment(QTextDocumentFragment(all));
            setTextCursor(cursor);
            ensureCursorVisible();
            return;
        }
    }
    if (source->hasText()) {
        if (const qsizetype size = source->text().size(); size > cap) {
            refuse(size);
            return;
        }
        cursor.insertText(source->text());
        setTextCursor(cursor);
        ensureCursorVisible();
    }
}

QMimeData* NoteTextEdit::createMimeDataFromSelection() const {
    // Copies within the application keep their formatting through the sanitising converter on
    // the way back in; other programs get the text.
    auto* data = new QMimeData;
    const QTextDocumentFragment fragment = textCursor().selection();
    data->setText(fragment.toPlainText());
    data->setHtml(fragment.toHtml());
    return data;
}

void NoteTextEdit::toggleChecklistItem(int blockNumber) {
    const QTextBlock block = document()->findBlockByNumber(blockNumber);
    if (!block.isValid())
        return;
    const QString kind =
        DeltaDocument::blockAttributes(block.blockFormat()).value(QStringLiteral("list")).toString();
    if (kind != QLatin1String("checked") && kind != QLatin1String("unchecked"))
        return;
    QTextCursor cursor(block);
    DeltaDocument::applyBlockAttribute(cursor, QStringLiteral("list"),
                                       kind == QLatin1String("checked") ? QStringLiteral("unchecked")
                                                                        : QStringLiteral("checked"));
}

void NoteTextEdit::keyPressEvent(QKeyEvent* event) {
    // Tab writes a tab into the text; Ctrl+Tab (and Ctrl+Shift+Tab) leave it for the controls
    // after (or before) it.
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
        (event->modifiers() & Qt::ControlModifier)) {
        const bool back = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
        // The text control refuses to hand the focus on while Tab writes into it.
        QWidget::focusNextPrevChild(!back);
        event->accept();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!event->text().isEmpty() || event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete ||
        enter)
        finishLayout();
    // Enter at the end of a heading starts a plain line, as in every word processor: the new
    // line takes neither the heading nor the heading's look.
    QTextCursor cursor = textCursor();
    if (enter && !(event->modifiers() & Qt::ShiftModifier) && !cursor.hasSelection() && cursor.atBlockEnd() &&
        cursor.blockFormat().headingLevel() > 0) {
        cursor.beginEditBlock();
        cursor.insertBlock(cursor.blockFormat(), QTextCharFormat());
        DeltaDocument::applyBlockAttribute(cursor, QString::fromLatin1(DeltaAttributes::kHeader),
                                           QJsonValue());
        cursor.endEditBlock();
        setTextCursor(cursor);
        setCurrentCharFormat(QTextCharFormat());
        ensureCursorVisible();
        return;
    }
    QTextEdit::keyPressEvent(event);
    // A new line keeps the look of the text before it, but never its link.
    if (enter) {
        const QString link = QString::fromLatin1(DeltaAttributes::kLink);
        QJsonObject attributes = DeltaDocument::inlineAttributes(currentCharFormat());
        if (attributes.contains(link)) {
            attributes.remove(link);
            setCurrentCharFormat(DeltaDocument::charFormat(attributes));
        }
    }
}

void NoteTextEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty() || !event->preeditString().isEmpty())
        finishLayout();
    QTextEdit::inputMethodEvent(event);
}

void NoteTextEdit::finishLayout() {
    // An edit while the lines below it are still being laid out leaves the text engine without
    // its marks of where those lines lie: every later keystroke and paint further down would walk
    // the note from its top again. So the rest is laid out at once before the first edit (once,
    // when typing starts within a second or two of opening a long note).
    if (isLaidOut())
        return;
    document()->documentLayout()->documentSize();
    stopBackgroundLayout();
}

bool NoteTextEdit::isLaidOut() const {
    const QTextBlock last = document()->lastBlock();
    return !last.isVisible() || (last.layout() && last.layout()->lineCount() > 0);
}

void NoteTextEdit::showEvent(QShowEvent* event) {
    QTextEdit::showEvent(event);
    startBackgroundLayout();
}

void NoteTextEdit::resizeEvent(QResizeEvent* event) {
    // A new width lays the document out again from the top.
    QTextEdit::resizeEvent(event);
    startBackgroundLayout();
}

void NoteTextEdit::startBackgroundLayout() {
    _laidOutTo = 0;
    if (isVisible() && !isLaidOut())
        _layoutTimer->start();
}

bool NoteTextEdit::eventFilter(QObject* watched, QEvent* event) {
    // While the slices run, the text engine's own layout steps wait; they find nothing left to
    // do once the slices are through.
    if (watched == _heldLayout && event->type() == QEvent::Timer)
        return true;
    return QTextEdit::eventFilter(watched, event);
}

void NoteTextEdit::layoutSlice() {
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    if (_heldLayout != layout) {
        if (_heldLayout)
            _heldLayout->removeEventFilter(this);
        _heldLayout = layout;
        layout->installEventFilter(this);
    }
    // About four milliseconds of layout at a time, a couple of thousand characters per step.
    QElapsedTimer clock;
    clock.start();
    const int length = document()->characterCount();
    while (_laidOutTo < length && clock.elapsed() < 4) {
        _laidOutTo = std::min(length, _laidOutTo + 2000);
        layout->blockBoundingRect(document()->findBlock(_laidOutTo - 1));
    }
    if (_laidOutTo >= length || isLaidOut() || !isVisible())
        stopBackgroundLayout();
}

void NoteTextEdit::stopBackgroundLayout() {
    _layoutTimer->stop();
    if (_heldLayout)
        _heldLayout->removeEventFilter(this);
    _heldLayout = nullptr;
}

int NoteTextEdit::checkboxAt(const QPointF& position) const {
    const QPointF at = position + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QTextBlock block = document()->documentLayout()->blockWithMarkerAt(at);
    if (!block.isValid() || block.blockFormat().marker() == QTextBlockFormat::MarkerType::NoMarker)
        return -1;
    return block.blockNumber();
}

bool NoteTextEdit::tickBoxUnder(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return false;
    const int box = checkboxAt(event->position());
    if (box < 0)
        return false;
    // The box is ticked through the stored attribute, so the note keeps it.
    toggleChecklistItem(box);
    _boxPressed = true;
    event->accept();
    return true;
}

void NoteTextEdit::mousePressEvent(QMouseEvent* event) {
    if (!tickBoxUnder(event))
        QTextEdit::mousePressEvent(event);
}

void NoteTextEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    // A quick second click on a box ticks it again, like the first.
    if (!tickBoxUnder(event))
        QTextEdit::mouseDoubleClickEvent(event);
}

void NoteTextEdit::mouseMoveEvent(QMouseEvent* event) {
    // The text control keeps the box under the pointer and, on release, writes that line's
    // format over the line of the text cursor; it never sees a pointer over a box, so the
    // boxes change only through the stored attribute above.
    if (_boxPressed || checkboxAt(event->position()) >= 0) {
        viewport()->setCursor(_boxPressed || !(event->buttons() & Qt::LeftButton) ? Qt::PointingHandCursor
                                                                                  : Qt::IBeamCursor);
        event->accept();
        return;
    }
    viewport()->setCursor(Qt::IBeamCursor);
    QTextEdit::mouseMoveEvent(event);
}

void NoteTextEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (_boxPressed || (event->button() == Qt::LeftButton && checkboxAt(event->position()) >= 0)) {
        // The release of a click on a box, or a drag that ends over one, is the editor's own;
        // a selection being dragged ends where it was last moved.
        const bool own = _boxPressed;
        _boxPressed = false;
        event->accept();
        if (own)
            return;
        QMouseEvent outside(event->type(), QPointF(-1, -1), event->scenePosition(), event->globalPosition(),
                            event->button(), event->buttons(), event->modifiers(), event->pointingDevice());
        QTextEdit::mouseReleaseEvent(&outside);
        return;
    }
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier)) {
        const QString href = anchorAt(event->position().toPoint());
        if (!href.isEmpty() && _opener) {
            _opener->open(QUrl(href));
            event->accept();
            return;
        }
    }
    QTextEdit::mouseReleaseEvent(event);
}

QColor QuillPaper::_parseColor(const QString& text) {
    return readHexColor(text).value_or(QColor(Qt::white));
}

QuillPaper::QuillPaper(NoteTextEdit* editor, const QColor& borderColor, QLineEdit* titleField,
                       const QString& paperColor, QWidget* parent)
    : QWidget(parent)
    , _card(new QWidget(this))
    , _editor(editor)
    , _border(borderColor) {
    setObjectName(QStringLiteral("QuillPaper"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 24);
    outer->addStretch(0);
    outer->addWidget(_card, 1);
    outer->addStretch(0);
    _card->setMaximumWidth(900);
    _card->setObjectName(QStringLiteral("QuillPaperCard"));
    auto* column = new QVBoxLayout(_card);
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(8);

    titleField->setParent(_card);
    titleField->setAlignment(Qt::AlignCenter);
    titleField->setFrame(false);
    titleField->setPlaceholderText(t().title());
    titleField->setAccessibleName(t().title());
    _title = titleField;
    column->addWidget(titleField);
    auto* divider = new QFrame(_card);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(
        QStringLiteral("background: %1; border: none;").arg(borderColor.name(QColor::HexArgb)));
    column->addWidget(divider);
    editor->setParent(_card);
    editor->setMinimumHeight(320);
    column->addWidget(editor, 1);
    _card->installEventFilter(this);
    setPaperColor(paperColor);
}

void QuillPaper::setPaperColor(const QString& paperColor) {
    _background = _parseColor(paperColor);
    _card->setStyleSheet(
        QStringLiteral("#QuillPaperCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(_background.name(QColor::HexArgb), _border.name(QColor::HexArgb)));
    _card->setAttribute(Qt::WA_StyledBackground, true);
    // The editor and the title draw on the paper in a colour that reads on it, whatever colour
    // the note came with (text keeps the colours the note gives it). The look goes in the style
    // sheet: under the application's style sheet a font or palette set by hand is dropped when
    // the widget is polished again.
    const QColor ink = readableTextOn(_background, palette().color(QPalette::Window));
    _editor->setStyleSheet(
        QStringLiteral("QTextEdit { background: transparent; color: %1; border: none; font-size: 16px; }")
            .arg(ink.name()));
    _editor->viewport()->setAutoFillBackground(false);
    _title->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none;"
                                         " font-size: 22px; font-weight: bold; }"));
    // The title's hint is its only label while it is empty: it reads as text on the paper.
    setFieldInk(_title, {composited(_background, palette().color(QPalette::Window))}, ink,
                withOpacity(ink, 110 / 255.0));
}

void QuillPaper::paintEvent(QPaintEvent* event) {
    // A soft shadow painted around the card: a graphics effect would render the whole editor
    // off screen again at every keystroke.
    // The editor draws on the card without a background of its own, so every keystroke asks for
    // this widget's paint below the edited lines too. An opaque card hides the shadow there:
    // such a paint has nothing to draw (the rounded corners aside).
    constexpr int corner = 12;
    if (_background.alpha() == 255 &&
        _card->geometry().adjusted(corner, corner, -corner, -corner).contains(event->rect()))
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF card = QRectF(_card->geometry()).translated(0, 3);
    for (int i = 1; i <= 6; ++i) {
        p.setBrush(QColor(0, 0, 0, 7));
        p.drawRoundedRect(card.adjusted(-i, -i + 1, i, i), 12 + i, 12 + i);
    }
}

bool QuillPaper::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _card && event->type() == QEvent::MouseButtonPress && !_editor->hasFocus())
        _editor->setFocus(Qt::MouseFocusReason);
    return QWidget::eventFilter(watched, event);
}
