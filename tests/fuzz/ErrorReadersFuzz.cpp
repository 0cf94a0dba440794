// The readers of error bodies and of error texts: every status with any body
// gives a sentence, and what is shown never holds more than the first 200
// characters of the server's text, nor an address's user-info.
#include "AccountRequest.h"
#include "BackendError.h"
#include "CloudClient.h"
#include "DisplayText.h"
#include "FuzzCheck.h"
#include "JsonRead.h"
#include "OllamaError.h"
#include "SettingsStore.h"

#include <QTemporaryDir>

namespace {

struct Setup
{
    Setup()
    {
        SettingsStore::setShared(&store);
        store.setString(QStringLiteral("grokKey"), QStringLiteral("fuzz"));
    }
    QTemporaryDir folder;
    SettingsStore store{folder.filePath(QStringLiteral("settings.json"))};
};

} // namespace

// The first two bytes are the status; the rest is the body.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Setup setup;
    if (size < 2)
        return 0;
    const int status = (data[0] << 8 | data[1]) % 1000;
    const QByteArray body(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    const QString text = QString::fromUtf8(body);

    for (const CloudClient &client : {CloudClient::gemini(), CloudClient::grok(), CloudClient::account()})
        FUZZ_CHECK(!client.statusFailure(status, text).description().isEmpty());
    for (const bool authorized : {false, true})
        FUZZ_CHECK(!AccountRequest::statusFailure(status, JsonRead::parseObject(body), authorized).description().isEmpty());

    const QString shown = DisplayText::firstCharacters(text);
    FUZZ_CHECK(text.startsWith(shown));
    FUZZ_CHECK(OllamaError::server(text).description() == QStringLiteral("Ollama: ") + shown);
    FUZZ_CHECK(CloudError::server(text).description() == shown);
    FUZZ_CHECK(!OllamaError::http(status, text).description().isEmpty());

    // Masking keeps everything around the user-info, and is stable.
    const QString masked = DisplayText::withoutUserInfoIn(text);
    FUZZ_CHECK(DisplayText::withoutUserInfoIn(masked) == masked);
    const QString address = DisplayText::withoutUserInfo(text);
    FUZZ_CHECK(DisplayText::withoutUserInfo(address) == address);
    return 0;
}
