// Reading a settings file of any content: typed reads never fail, the
// configuration built on them answers, and a write keeps every other value
// (or, for a file that is not a settings object, keeps the file aside).
#include "Config.h"
#include "FuzzCheck.h"
#include "SettingsStore.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// Writes the fuzzer's bytes as a settings file, reads each of these keys as every type through
// readKey(), and calls the Config functions with that store as the shared one. When the input asks
// for a write, one new key is stored, and fresh stores must then read the same values as before.
// The list mixes real settings with a plain name and a null string, and its order links each key
// to its earlier reading.
const QString keys[] = {Config::Key::provider,       Config::Key::model,         Config::Key::ollamaURL,
                        Config::Key::geminiKey,      Config::Key::restoreClipboard, Config::Key::enabledLanguages,
                        Config::Key::settingsTab,    QStringLiteral("a"),        QString()};

void writeFile(const QString &path, QByteArrayView bytes)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes.data(), bytes.size()) == bytes.size());
}

// What one key gives when read as each of the four types; a type that does not fit leaves its
// field empty. The comparison covers all four, so a value that changes type is noticed as well.
struct Reading
{
    std::optional<QString> string;
    std::optional<bool> boolean;
    std::optional<qint64> integer;
    std::optional<QStringList> list;
    bool operator==(const Reading &) const = default;
};

Reading readKey(const SettingsStore &store, const QString &key)
{
    const Reading reading{store.string(key), store.boolean(key), store.integer(key), store.stringArray(key)};
    if (reading.integer)
        FUZZ_CHECK(*reading.integer <= SettingsStore::largestInteger && *reading.integer >= -SettingsStore::largestInteger);
    return reading;
}

} // namespace

// The first byte says whether to write after reading (writes are slower).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The folder is shared by all runs in the process, so a copy set aside by an earlier input has
    // to be removed before this one starts.
    static QTemporaryDir folder;
    if (size == 0)
        return 0;
    const QString path = folder.filePath(QStringLiteral("settings.json"));
    const QByteArrayView file(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    QFile::remove(path + QStringLiteral(".unreadable"));
    writeFile(path, file);

    SettingsStore store(path);
    SettingsStore::setShared(&store);
    QList<Reading> before;
    for (const QString &key : keys)
        before.append(readKey(store, key));
    Config::currentProvider();
    Config::isLocalServer();
    Config::modelDescription();
    Config::restoreClipboard();

    // Only the lowest bit counts: 0x01 and 0x03 write, 0x02 does not.
    if (data[0] & 1) {
        FUZZ_CHECK(!store.setString(QStringLiteral("written"), QStringLiteral("value")));
        FUZZ_CHECK(store.string(QStringLiteral("written")) == QStringLiteral("value"));
        // Judged from the input bytes, since the file on disk has been rewritten by now. A body
        // such as [1] is valid JSON but not an object, so it must be found in the file set aside.
        const bool wasObject = QJsonDocument::fromJson(file.toByteArray()).isObject();
        const bool wasBlank = file.toByteArray().trimmed().isEmpty();
        if (wasObject) {
            // A new store is opened for each key, so the values come from the written file and not
            // from the memory of the first store.
            for (qsizetype i = 0; i < qsizetype(std::size(keys)); ++i)
                FUZZ_CHECK(readKey(SettingsStore(path), keys[i]) == before[i]);
        } else if (!wasBlank) {
            QFile aside(path + QStringLiteral(".unreadable"));
            FUZZ_CHECK(aside.open(QIODevice::ReadOnly) && aside.readAll() == file);
        }
    }
    // The store is local to this call, so the shared pointer is cleared before the store is
    // destroyed.
    SettingsStore::setShared(nullptr);
    return 0;
}
