// The mail command: its argument list, and how its outcome is read, now or after the dialog has gone.

#include "mailclient.h"
#include "sandbox.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A command that waits a little when told, then ends with the code.
QString MailCommand(int exitCode, bool slow)
{
    const QString path = TestSandbox::NewFolder(QStringLiteral("mailer")) + QStringLiteral("xdg-email");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QStringLiteral("#!/bin/sh\n%1exit %2\n").arg(slow ? "sleep 1\n" : "").arg(exitCode).toUtf8());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

TEST(MailClient, ArgumentsAreOnePerAttachment)
{
    EXPECT_EQ(MailClient::Arguments({}), QStringList({"--utf8"}));
    EXPECT_EQ(MailClient::Arguments({"/a b/c.jpg", "-x"}),
              QStringList({"--utf8", "--attach", "/a b/c.jpg", "--attach", "-x"}));
    TestSandbox::UnsetEnv("TOVIK_MAIL_COMMAND");
    EXPECT_EQ(MailClient::Command(), QStringLiteral("xdg-email"));
}

TEST(MailClient, OutcomesNowAndLate)
{
    const struct
    {
        int exitCode;
        MailClient::Result result;
    } cases[] = {{0, MailClient::Result::Opened},
                 {1, MailClient::Result::Failed},
                 {3, MailClient::Result::NoMailClient},
                 {4, MailClient::Result::NoMailClient}};
    for (const auto& c : cases) {
        TestSandbox::SetEnv("TOVIK_MAIL_COMMAND", MailCommand(c.exitCode, false).toUtf8());
        QString detail;
        EXPECT_EQ(MailClient::SendMail({"/tmp/x.jpg"}, 60000, &detail), c.result) << c.exitCode;
        EXPECT_EQ(detail, c.exitCode ? QString::number(c.exitCode) : QString());

        // A command that has not answered when the wait ends counts as opened; a failure it gives later
        // is told then.
        TestSandbox::SetEnv("TOVIK_MAIL_COMMAND", MailCommand(c.exitCode, true).toUtf8());
        bool told = false;
        MailClient::Result late = MailClient::Result::Opened;
        EXPECT_EQ(MailClient::SendMail({"/tmp/x.jpg"}, 0, nullptr,
                                       [&](MailClient::Result result, const QString&) {
                                           told = true;
                                           late = result;
                                       }),
                  MailClient::Result::Opened);
        if (c.exitCode == 0) {
            continue;
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return told; }, 30000)) << c.exitCode;
        EXPECT_EQ(late, c.result);
    }
    TestSandbox::SetEnv("TOVIK_MAIL_COMMAND", "/no/such/mailer");
    EXPECT_EQ(MailClient::SendMail({"/tmp/x.jpg"}, 60000, nullptr), MailClient::Result::NoMailClient);
    TestSandbox::UnsetEnv("TOVIK_MAIL_COMMAND");
}
