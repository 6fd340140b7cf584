// Fuzz target of the settings store's file format. Invariants: whatever a
// file holds, what is read from it is written so that reading it again gives
// the same store; and a key, name and text of any characters, stored and
// written, read back unchanged, as does a number.
#include "core/PrefUserStore.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Fail(const char *what) {
    std::fprintf(stderr, "invariant: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));

    const QByteArray written = TPrefStoreData::Parse(bytes).Serialize();
    if (TPrefStoreData::Parse(written).Serialize() != written)
        Fail("a store read from a file does not read back as written");

    // Key, name and text separated by NUL bytes; a number from the first bytes.
    const QList<QByteArray> parts = bytes.split('\0');
    const QString key = QString::fromUtf8(parts.value(0));
    const QString name = QString::fromUtf8(parts.value(1));
    const QString text = QString::fromUtf8(parts.value(2));
    qint32 number = 0;
    for (size_t i = 0; i < size && i < 4; ++i)
        number = qint32(quint32(number) << 8 | data[i]);
    TPrefStoreData store;
    store.SetString(key, name, text);
    store.SetNumber(key, name + QStringLiteral("#"), number);
    const TPrefStoreData back = TPrefStoreData::Parse(store.Serialize());
    const TPrefStoreData::Value *textValue = back.Find(key, name);
    if (!textValue || textValue->kind != TPrefStoreData::Kind::String || textValue->text != text)
        Fail("a text does not read back");
    const TPrefStoreData::Value *numberValue = back.Find(key, name + QStringLiteral("#"));
    if (!numberValue || numberValue->kind != TPrefStoreData::Kind::Number || numberValue->number != number)
        Fail("a number does not read back");
    return 0;
}
