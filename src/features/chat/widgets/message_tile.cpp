/*
 * Holds the rows of the chat list and draws them as bubbles. setMessages() turns each new list
 * into row removals, updates and inserts, so the view keeps its place and its indexes where it
 * can. For drawing, sizeHint() and paint() both take their rectangles from geometry(), so the
 * height reserved for a row and what is painted in it come from the same sums. Both read the
 * message straight from ChatMessageListModel and do nothing useful with another model. Whether a
 * message is the user's own depends on the name given to setUsername(), and it changes side,
 * colours and height.
 */
#include "features/chat/widgets/message_tile.h"

#include "core/utils/color_utils.h"
#include "i18n/locale_settings.h"
#include "i18n/translation_provider.h"
#include "i18n/translations.h"

#include <QAbstractItemView>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>

namespace {
constexpr int rowMarginH = 12;
constexpr int rowMarginV = 4;
constexpr int avatarSize = 32;
constexpr int gap = 8;
constexpr int padH = 12;
constexpr int padV = 8;
// Includes the side padding, so the text gets at most 560 - 2 * 12 = 536.
constexpr int maxBubbleWidth = 560;
constexpr qreal radius = 16;
constexpr qreal tightRadius = 4;

// Lays the text out in lines no wider than `width`, breaking between words where it can and
// inside a word where it must. Returns the size the lines take.
QSizeF layOut(QTextLayout& layout, int width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The direction comes from the text, not from the interface, so an Arabic message reads
    // correctly in an English window and the other way round.
    option.setTextDirection(layout.text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeading);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    qreal height = 0;
    qreal widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return QSizeF(widest, height);
}

// A rounded rectangle whose bottom corner on the sender's side is less rounded.
QPainterPath bubblePath(const QRectF& r, bool tightBottomRight) {
    // A one-line bubble is a pill, never pointed at its ends.
    const qreal round = std::min({radius, r.height() / 2, r.width() / 2});
    // A radius above half the height would make the curves of one side overlap. Text 16 high gives
    // a bubble of 32, drawn 31 high after the half-pixel inset, so its corners get 15.5 instead of
    // 16.
    const qreal tl = round, tr = round;
    const qreal br = tightBottomRight ? tightRadius : round;
    const qreal bl = tightBottomRight ? round : tightRadius;
    QPainterPath path;
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    path.quadTo(r.right(), r.top(), r.right(), r.top() + tr);
    path.lineTo(r.right(), r.bottom() - br);
    path.quadTo(r.right(), r.bottom(), r.right() - br, r.bottom());
    path.lineTo(r.left() + bl, r.bottom());
    path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - bl);
    path.lineTo(r.left(), r.top() + tl);
    path.quadTo(r.left(), r.top(), r.left() + tl, r.top());
    path.closeSubpath();
    return path;
}

// The colour depends on the letter alone, so it stays the same between repaints, and senders with
// the same letter share it. The remainder is always a valid position in the list.
QColor avatarColor(const QString& letter) {
    static const QList<QColor> colors{QColor(0x5B, 0x4E, 0xE8), QColor(0x00, 0x89, 0x7B),
                                      QColor(0xE6, 0x51, 0x00), QColor(0x6D, 0x4C, 0x41),
                                      QColor(0xC2, 0x18, 0x5B), QColor(0x15, 0x65, 0xC0)};
    return colors.at(int(qHash(letter) % uint(colors.size())));
}
} // namespace

// Works in three steps: drop the rows that left, check that the rest kept their order, then walk
// `next` and update or insert. Held A, B, C with next B, C, D removes row 0, leaves B and C alone
// and inserts D at row 2. Rows are matched by id, so the ids in `next` must be unique.
void ChatMessageListModel::setMessages(const QList<ChatMessageModel>& next) {
    QSet<QString> nextIds;
    for (const ChatMessageModel& m : next)
        nextIds.insert(m.id);
    // Rows that left the list (a placeholder whose server copy arrived, the oldest beyond the
    // limit), removed from the end so that the indexes of the rest stay put.
    for (int i = int(_messages.size()) - 1; i >= 0; --i) {
        if (nextIds.contains(_messages.at(i).id))
            continue;
        // Neighbours that leave together go in one removal. If rows 2 to 4 leave, i is 4 and first
        // becomes 2; the loop then goes on at row 1.
        int first = i;
        while (first > 0 && !nextIds.contains(_messages.at(first - 1).id))
            --first;
        beginRemoveRows(QModelIndex(), first, i);
        _messages.remove(first, i - first + 1);
        endRemoveRows();
        i = first;
    }
    // What stays must keep its order; otherwise the list is laid out anew.
    QHash<QString, int> position;
    for (int i = 0; i < next.size(); ++i)
        position.insert(next.at(i).id, i);
    // After the removals each held id also occurs in `next`, so each lookup finds a real position.
    // Held A, B with next B, A gives positions 1 and 0, which is out of order. The reset that
    // follows invalidates persistent indexes, so it is the last resort.
    for (int i = 1; i < _messages.size(); ++i) {
        if (position.value(_messages.at(i - 1).id) > position.value(_messages.at(i).id)) {
            beginResetModel();
            _messages = next;
            endResetModel();
            return;
        }
    }
    // Rows before i already equal those of `next`. As the held rows are in the right order, a
    // different id at i means that the message is new, and inserting it shifts the rest down to be
    // matched later. When the loop ends, both lists are equal.
    for (int i = 0; i < next.size(); ++i) {
        if (i < _messages.size() && _messages.at(i).id == next.at(i).id) {
            // Same message, new contents, such as a send that has just failed. Unchanged rows send
            // no signal.
            if (!(_messages.at(i) == next.at(i))) {
                _messages[i] = next.at(i);
                Q_EMIT dataChanged(index(i), index(i));
            }
            continue;
        }
        beginInsertRows(QModelIndex(), i, i);
        _messages.insert(i, next.at(i));
        endInsertRows();
    }
}

// The list is flat, so a row has no children.
int ChatMessageListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(_messages.size());
}

// An invalid index or unknown role gives an empty value, which reads as false for FailedRole.
QVariant ChatMessageListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _messages.size())
        return {};
    const ChatMessageModel& m = _messages.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return m.content;
    case MessageIdRole:
        return m.id;
    case SenderIdRole:
        return m.senderId;
    case SenderNameRole:
        return m.senderName;
    case IsLocalRole:
        return m.isLocal;
    case FailedRole:
        return m.failed;
    default:
        return {};
    }
}

MessageTile::MessageTile(QAbstractItemView* view, QObject* parent)
    : QStyledItemDelegate(parent)
    , _view(view)
    , _colors{QColor(0x5B, 0x4E, 0xE8), QColor(0xF2, 0xF2, 0xF7), QColor(0x1C, 0x1B, 0x1F),
              QColor(0x79, 0x74, 0x7E), QColor(0xD3, 0x2F, 0x2F)} {
}

// Colours do not change any size, so a repaint is enough and no new layout is needed.
void MessageTile::setColors(const Colors& colors) {
    _colors = colors;
    if (_view)
        _view->viewport()->update();
}

// The chat screen calls this on every render, so an unchanged name must return before the costly
// layout.
void MessageTile::setUsername(const std::optional<QString>& username) {
    if (_username == username)
        return;
    _username = username;
    if (_view) {
        // Own and other messages differ in height (no name line), so the rows are laid out anew.
        _view->doItemsLayout();
        _view->viewport()->update();
    }
}

// The name is compared with the sender's id, not with the name shown. Without a known name no
// message counts as own.
bool MessageTile::isOwn(const ChatMessageModel& message) const {
    return _username && *_username == message.senderId;
}

QColor MessageTile::textOn(const QColor& background, const QColor& darkText) {
    // White on a dark bubble, the given dark text on a light one, as far as either reads.
    return readableOn(background, textOnTint(background) == QColor(Qt::white) ? QColor(Qt::white) : darkText);
}

// A missing or empty name gives a question mark.
QString MessageTile::avatarLetter(const std::optional<QString>& text) {
    if (!text || text->isEmpty())
        return QStringLiteral("?");
    // A whole character, also when it lies outside the basic plane.
    const int length = text->at(0).isHighSurrogate() && text->size() > 1 ? 2 : 1;
    return text->left(length).toUpper();
}

QFont MessageTile::nameFont() const {
    QFont font = _view ? _view->font() : QFont();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    font.setBold(true);
    return font;
}

QFont MessageTile::markFont() const {
    QFont font = _view ? _view->font() : QFont();
    font.setPointSizeF(font.pointSizeF() * 0.8);
    return font;
}

// geometry() measures this text and paint() draws it, so both must get it from here. It is empty
// for messages from the server, which carry no mark.
QString MessageTile::markText(const ChatMessageModel& message) const {
    if (!message.isLocal)
        return QString();
    if (message.failed)
        return QStringLiteral("\u26A0 ") + t().retry();
    return QStringLiteral("Sending...");
}

// The viewport's width is preferred because wrapping, and so the row's height, must follow the
// width the list really has.
int MessageTile::rowWidth(const QStyleOptionViewItem& option) const {
    if (_view)
        return _view->viewport()->width();
    return option.rect.width();
}

// Works out all rectangles of one row without painting. Only the row's top, left and right edges
// count; its height is not used.
MessageTile::Geometry MessageTile::geometry(const ChatMessageModel& message, const QRect& row,
                                            Qt::LayoutDirection direction) const {
    Geometry g;
    g.own = isOwn(message);
    const QFont font = _view ? _view->font() : QFont();
    // A row 600 wide leaves 600 - 24 - 32 - 8 = 536 beside the avatar; 80% of that is 428, less 24
    // of padding makes 404 for the text. In a row 1000 wide the cap of 560 applies and the text
    // gets 536. The lower limits keep the widths positive in a very narrow view.
    const int inner = std::max(80, row.width() - 2 * rowMarginH - avatarSize - gap);
    const int maxText = std::max(40, std::min(int(inner * 0.8), maxBubbleWidth) - 2 * padH);
    QTextLayout layout(message.content, font);
    const QSizeF textSize = layOut(layout, maxText);
    // Rounded up, because paint() lays the text out again in this width. At 100.3 the text gets
    // 101; cut to 100, the last word could wrap onto a line the bubble has no room for.
    const int bubbleW = int(std::ceil(textSize.width())) + 2 * padH;
    const int bubbleH = std::max(int(std::ceil(textSize.height())), QFontMetrics(font).height()) + 2 * padV;

    // Laid out left to right, then mirrored for a right-to-left interface.
    int y = row.top() + rowMarginV;
    if (!g.own) {
        const int nameH = QFontMetrics(nameFont()).height();
        // The top of 0 is provisional: the avatar is lowered to the bubble's bottom edge once that
        // is known.
        g.avatar = QRect(row.left() + rowMarginH, 0, avatarSize, avatarSize);
        g.name = QRect(g.avatar.right() + 1 + gap, y, inner, nameH);
        y += nameH + 2;
        g.bubble = QRect(g.name.left(), y, bubbleW, bubbleH);
    } else {
        // QRect::right() is the last pixel inside, hence the + 1. In a row from 0 to 599 the
        // avatar starts at 556 and ends at 587, which leaves the margin of 12.
        g.avatar = QRect(row.right() - rowMarginH - avatarSize + 1, 0, avatarSize, avatarSize);
        g.bubble = QRect(g.avatar.left() - gap - bubbleW, y, bubbleW, bubbleH);
    }
    g.avatar.moveBottom(g.bubble.bottom());
    g.text = g.bubble.adjusted(padH, padV, -padH, -padV);
    if (message.isLocal) {
        const QFontMetrics fm(markFont());
        const int w = fm.horizontalAdvance(markText(message)) + 2;
        // The mark sits 3 below the bubble and lines up with its edge on the sender's side.
        g.mark =
            QRect(g.own ? g.bubble.right() + 1 - w : g.bubble.left(), g.bubble.bottom() + 3, w, fm.height());
    }
    if (direction == Qt::RightToLeft) {
        auto mirror = [&row](QRect& r) {
            if (r.isNull())
                return;
            // In a row from 0 to 599 an avatar at 12 to 43 moves to 599 - 43 = 556, where an own
            // avatar stands when laid out left to right. Rectangles this message does not use stay
            // null.
            r.moveLeft(row.left() + row.right() - r.right());
        };
        mirror(g.avatar);
        mirror(g.name);
        mirror(g.bubble);
        mirror(g.text);
        mirror(g.mark);
    }
    return g;
}

void MessageTile::paint(QPainter* painter, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const {
    const auto* model = qobject_cast<const ChatMessageListModel*>(index.model());
    if (!model || index.row() >= model->messages().size())
        return;
    const ChatMessageModel& message = model->messages().at(index.row());
    const Geometry g = geometry(message, option.rect, option.direction);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setLayoutDirection(option.direction);
    // The list's page, under the names and the marks beside the bubbles.
    const QColor page = (_view ? _view->palette() : option.palette).color(QPalette::Window);

    // Avatar.
    const QString letter = avatarLetter(g.own ? _username : std::optional<QString>(message.senderName));
    painter->setPen(Qt::NoPen);
    painter->setBrush(g.own ? _colors.ownBubble.darker(130) : avatarColor(letter));
    painter->drawEllipse(g.avatar);
    QFont bold = option.font;
    bold.setBold(true);
    painter->setFont(bold);
    // Reads the brush set for the circle, so the brush has to be chosen before this line.
    painter->setPen(readableOn(painter->brush().color(), Qt::white));
    painter->drawText(g.avatar, Qt::AlignCenter, letter);

    // The sender's name.
    if (!g.own) {
        painter->setFont(nameFont());
        painter->setPen(readableOn(page, _colors.dimmed, smallTextRatio));
        // A long name is cut with an ellipsis instead of running out of the row.
        const QString name =
            QFontMetrics(nameFont()).elidedText(message.senderName, Qt::ElideRight, g.name.width());
        painter->drawText(g.name, int(Qt::AlignVCenter | Qt::AlignLeading) | Qt::TextSingleLine, name);
    }

    // Bubble: the sender's bottom corner is the tight one (mirrored with the row).
    const bool tightRight = g.own == (option.direction == Qt::LeftToRight);
    painter->setBrush(g.own ? _colors.ownBubble : _colors.otherBubble);
    if (!g.own)
        painter->setPen(QPen(_colors.dimmed.lighter(160), 0.5));
    else
        painter->setPen(Qt::NoPen);
    painter->drawPath(bubblePath(QRectF(g.bubble).adjusted(0.5, 0.5, -0.5, -0.5), tightRight));
    if (message.failed) {
        // The outline is a second path over the filled bubble, so the brush must be off or it
        // would fill the bubble again. The inset of 0.75 is half the pen's width, which keeps the
        // stroke inside the bubble.
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(_colors.failed, 1.5));
        painter->drawPath(bubblePath(QRectF(g.bubble).adjusted(0.75, 0.75, -0.75, -0.75), tightRight));
    }
    QTextLayout layout(message.content, option.font);
    // Laid out in the bubble's own text width, not the widest one allowed, so that right-to-left
    // lines end at the bubble's edge.
    layOut(layout, g.text.width());
    painter->setPen(g.own ? textOn(_colors.ownBubble, _colors.otherText)
                          : readableOn(_colors.otherBubble, _colors.otherText));
    layout.draw(painter, g.text.topLeft());

    // The state of a message of this device.
    if (message.isLocal) {
        painter->setFont(markFont());
        painter->setPen(readableOn(page, message.failed ? _colors.failed : _colors.dimmed, smallTextRatio));
        painter->drawText(g.mark, Qt::AlignVCenter | Qt::AlignLeading, markText(message));
    }
    // Shows which message Enter and Delete would act on. The pen of 2 drawn 2 outside the bubble
    // reaches 3 out, within the row's margin of 4.
    if (option.state & QStyle::State_HasFocus) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(option.palette.color(QPalette::Highlight), 2));
        painter->drawRoundedRect(QRectF(g.bubble).adjusted(-2, -2, 2, 2), radius, radius);
    }
    painter->restore();
}

QSize MessageTile::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const ChatMessageListModel*>(index.model());
    if (!model || index.row() >= model->messages().size())
        return QSize(0, 0);
    const ChatMessageModel& message = model->messages().at(index.row());
    // The height of 10 is arbitrary, as geometry() ignores it. Mirroring moves things sideways
    // only, so the left-to-right layout gives the right height for both directions.
    const QRect row(0, 0, rowWidth(option), 10);
    const Geometry g = geometry(message, row, Qt::LeftToRight);
    // The mark, when there is one, hangs below the bubble and sets the height. An own bubble 32
    // high spans 4 to 35, so the row is 35 + 1 + 4 = 40; a mark 14 high ends at 51 and makes it
    // 56.
    const int bottom = std::max(g.bubble.bottom(), g.mark.isNull() ? 0 : g.mark.bottom());
    return QSize(row.width(), bottom + 1 + rowMarginV);
}
