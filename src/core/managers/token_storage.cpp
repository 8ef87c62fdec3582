/*
 * Keeps the sign-in in one JSON file, sealing the tokens through the protector before writing and
 * opening them again when reading. init() has to come first, since load() and save() give up
 * without a path. Both wait for the protector, so other calls can run in between; a generation
 * counter, advanced by save(), clear() and abandonSave(), lets a waiting save notice that it is
 * out of date. clear() goes from deleting the file to replacing it and then to writing over it in
 * place.
 */
#include "core/managers/token_storage.h"

#include "core/managers/json_body.h"
#include "core/utils/json_text.h"
#include "core/utils/paths.h"
#include "core/utils/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Marks a protected value inside its Base64 form; a legacy plain token never starts with it.
const QByteArray kMarker = QByteArrayLiteral("TVP1");

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// A member that is missing, null or of another type reads as nothing, so a null written by
// fileText() comes back as an empty optional.
std::optional<QString> readText(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isString())
        return v.toString();
    return std::nullopt;
}

// The file's text, keys in their fixed order.
QByteArray fileText(const std::optional<QString>& access, const std::optional<QString>& refresh,
                    const SavedSignIn& signIn) {
    const OrderedJsonObject content{
        {QStringLiteral("access"), jsonTextOrNull(access)},
        {QStringLiteral("refresh"), jsonTextOrNull(refresh)},
        {QStringLiteral("remember"), signIn.remember},
        {QStringLiteral("username"), jsonTextOrNull(signIn.username)},
        {QStringLiteral("email"), jsonTextOrNull(signIn.email)},
    };
    return JsonText::write(content);
}

// The protected bytes behind a stored value, or nothing when the value is an older plain token.
std::optional<QByteArray> protectedPart(const QString& stored) {
    // Strict decoding makes text with foreign characters fail instead of skipping them; text that
    // decodes but lacks the marker still counts as plain.
    const auto decoded =
        QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!stored.isEmpty() && decoded && decoded.decoded.startsWith(kMarker))
        return decoded.decoded.mid(kMarker.size());
    return std::nullopt;
}
} // namespace

bool TokenStorage::isSaneToken(const QString& token) {
    if (token.isEmpty() || token.size() > kMaxTokenLength)
        return false;
    for (const QChar c : token) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

TokenStorage::TokenStorage(std::shared_ptr<SecretProtector> protector)
    : _protector(std::move(protector)) {
}

QString TokenStorage::defaultFilePath() {
    return QDir(Paths::documents()).filePath(QStringLiteral(".tolvane/tokens.json"));
}

void TokenStorage::init(const QString& path) {
    _file = path.isEmpty() ? defaultFilePath() : path;
    QDir().mkpath(QFileInfo(_file).absolutePath());
}

QCoro::Task<bool> TokenStorage::keyMissing() {
    if (!_protector)
        co_return true;
    const bool available = co_await _protector->hasKey();
    co_return !available;
}

void TokenStorage::abandonSave(quint64 generation) {
    // Advances the counter only if nothing newer has: while save 5 waits, passing 5 makes it 6 and
    // that save stops; once save 6 has begun, passing 5 changes nothing.
    if (_generation == generation)
        ++_generation;
}

QCoro::Task<std::optional<TokenStorage::Loaded>> TokenStorage::load() {
    // Reset first, so that the flag speaks of this load() and not of an earlier one.
    _keptForLater = false;
    if (_file.isEmpty() || !QFile::exists(_file))
        co_return std::nullopt;
    QFile f(_file);
    if (!f.open(QIODevice::ReadOnly))
        co_return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    if (!doc.isObject())
        co_return std::nullopt;
    const QJsonObject o = doc.object();

    Loaded out;
    // Only a JSON true counts; a missing member, 1 or "true" reads as false.
    out.signIn.remember = o.value(QStringLiteral("remember")) == QJsonValue(true);
    out.signIn.username = readText(o, "username");
    out.signIn.email = readText(o, "email");
    for (int i = 0; i < 2; ++i) {
        const char* key = i == 0 ? "access" : "refresh";
        std::optional<QString> value = readText(o, key);
        if (value) {
            if (const auto sealed = protectedPart(*value)) {
                std::optional<QByteArray> plain;
                if (_protector)
                    plain = co_await _protector->unprotect(*sealed);
                if (!plain) {
                    // Asking for the key tells a key that is out of reach, where the file is worth
                    // keeping, from data that the key at hand cannot open. Either way one lost
                    // token gives up the whole sign-in.
                    _keptForLater = co_await keyMissing();
                    co_return std::nullopt;
                }
                value = QString::fromUtf8(*plain);
            } else {
                out.hadPlainValues = true;
            }
            // An empty token passes here although isSaneToken() refuses it; any other malformed
            // token voids the whole sign-in.
            if (!value->isEmpty() && !isSaneToken(*value))
                co_return std::nullopt;
        }
        (i == 0 ? out.signIn.access : out.signIn.refresh) = value;
    }
    co_return out;
}

QCoro::Task<bool> TokenStorage::save(SavedSignIn signIn) {
    if (_file.isEmpty())
        co_return false;
    // Taking a new number overtakes earlier saves that still wait for the protector.
    const quint64 generation = ++_generation;

    // Each token's stored form; none stays none.
    std::optional<QString> sealedAccess;
    std::optional<QString> sealedRefresh;
    for (int i = 0; i < 2; ++i) {
        const std::optional<QString> plain = i == 0 ? signIn.access : signIn.refresh;
        if (!plain)
            continue;
        std::optional<QByteArray> out;
        if (_protector)
            out = co_await _protector->protect(plain->toUtf8());
        // Checked after each wait and before the file is touched, so an overtaken save neither
        // writes nor removes what a newer call left behind.
        if (generation != _generation)
            co_return false;
        if (!out) {
            // Never a plain-text fallback: the sign-in lives for this session only.
            QFile::remove(_file);
            co_return false;
        }
        (i == 0 ? sealedAccess : sealedRefresh) = QString::fromLatin1((kMarker + *out).toBase64());
    }

    const WholeFile::Result written =
        WholeFile::write(_file, fileText(sealedAccess, sealedRefresh, signIn), kOwnerOnly);
    if (!written) {
        qWarning("The sign-in could not be saved: %s", qUtf8Printable(written.error));
        co_return false;
    }
    QFile::setPermissions(_file, kOwnerOnly);
    co_return true;
}

TokenStorage::Cleared TokenStorage::clear() {
    // Comes before the removal, so that a save still waiting for the protector cannot bring the
    // file back afterwards.
    ++_generation;
    if (_file.isEmpty() || !QFile::exists(_file) || QFile::remove(_file))
        return Cleared::Removed;
    return _disarm();
}

TokenStorage::Cleared TokenStorage::_disarm() {
    // The file stays (a read-only folder, a file another program holds open), so its content is
    // replaced by a sign-in that nothing restores: no tokens, not remembered.
    const QByteArray signedOut = fileText(std::nullopt, std::nullopt, SavedSignIn());
    if (WholeFile::write(_file, signedOut, kOwnerOnly))
        return Cleared::Overwritten;
    // Replacing needs a new file beside the old one; writing over it in place only needs the
    // file itself to be writable. A half-written file is no sign-in either.
    QFile inPlace(_file);
    if (inPlace.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // flush() belongs to the test because QFile buffers writes: an error may show only when
        // the bytes leave the buffer.
        const bool written = inPlace.write(signedOut) == signedOut.size() && inPlace.flush();
        inPlace.close();
        // Truncation alone is enough, since an empty file is not a JSON object and load() returns
        // nothing for it.
        if (written || inPlace.size() == 0)
            return Cleared::Overwritten;
    }
    qWarning("The saved sign-in could neither be removed nor overwritten: %s",
             qUtf8Printable(inPlace.errorString()));
    return Cleared::Failed;
}
