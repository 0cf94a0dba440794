// The account service's readers take any JSON body without failing, and read
// the same body the same way twice.
#include "AccountBilling.h"
#include "AccountInfo.h"
#include "AccountLimit.h"
#include "FuzzCheck.h"
#include "JsonRead.h"

#include <QTimeZone>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const QJsonObject object = JsonRead::parseObject(body);
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, QTimeZone::utc());

    const AccountInfo info = AccountInfo::read(object);
    FUZZ_CHECK(AccountInfo::read(object) == info);
    const AccountBilling billing = AccountBilling::read(object, now);
    FUZZ_CHECK(AccountBilling::read(object, now) == billing);
    for (auto member = object.begin(); member != object.end(); ++member)
        AccountLimit::read(member.value());
    JsonRead::errorMessage(object);
    return 0;
}
