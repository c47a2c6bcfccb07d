// Profile (INI) files: parse, read every section and key, write a key back and read it again.

#include "fuzzinput.h"
#include "profilefile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = FuzzInput::WriteFile(QStringLiteral("fuzz.ini"), data, size);
    CProfileFile profile(path);
    for (const QString& section : profile.Sections()) {
        for (const auto& entry : profile.GetSection(section))
            (void)profile.GetInt(section, entry.first, 0);
    }
    (void)profile.ToBytes();
    if (profile.WriteString(QStringLiteral("Fuzz"), QStringLiteral("Key"), QStringLiteral("値〜")) &&
        profile.Reload() &&
        profile.GetString(QStringLiteral("Fuzz"), QStringLiteral("Key")) != QStringLiteral("値～"))
        __builtin_trap(); // a written key reads back as written (the wave dash in its CP932 form)
    return 0;
}
