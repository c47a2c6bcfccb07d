/*
 * Checks the small dialog that asks for a category's name and tab name: OnOK is called directly
 * for refusals and trimming, and DoModal is run once for preset texts and cancelling.
 */
#include "categoryinputdlg.h"
#include "msgrecorder.h"
#include "qzpushbutton.h"
#include "qzskinbitmap.h"

#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

TEST(CategoryInputDlg, BothTextsAreRequiredAndTrimmed)
{
    LoadSkinBitmaps();
    const struct
    {
        const char* name;
        const char* tab;
        const char* message; // empty: accepted
    } cases[] = {
        {"  ", "基", "写真区分を入力してください。"},
        {"基礎", "   ", "写真区分タブ表示名を入力してください。"},
        {"", "", "写真区分を入力してください。"},
        {" 基礎 ", " 基 ", ""},
    };
    // A new recorder for each case keeps an earlier message from counting. With both fields empty
    // the name's message is expected, as the name is checked first.
    for (const auto& c : cases) {
        CMsgRecorder recorder;
        CCategoryInputDlg dlg;
        dlg.m_nameEdit->setText(QString::fromUtf8(c.name));
        dlg.m_tabEdit->setText(QString::fromUtf8(c.tab));
        const bool accepted = dlg.OnOK();
        EXPECT_EQ(accepted, *c.message == 0) << c.name;
        if (accepted) {
            EXPECT_EQ(dlg.m_strName, QStringLiteral("基礎"));
            EXPECT_EQ(dlg.m_strTabName, QStringLiteral("基"));
            EXPECT_EQ(recorder.Count(), 0);
        } else {
            EXPECT_EQ(recorder.LastText(), QString::fromUtf8(c.message));
            EXPECT_EQ(recorder.LastCaption(), QStringLiteral("写真区分入力"));
        }
    }
}

TEST(CategoryInputDlg, PresetTextsAreShownAndCancelEndsWithTwo)
{
    LoadSkinBitmaps();
    CCategoryInputDlg dlg;
    dlg.m_strName = QStringLiteral("施工状況写真");
    dlg.m_strTabName = QStringLiteral("施工状況");
    // Queued before DoModal, which blocks: the timer fires inside its event loop, when the preset
    // strings are already in the fields, and the click ends that loop.
    QTimer::singleShot(0, &dlg, [&] {
        EXPECT_EQ(dlg.m_nameEdit->text(), QStringLiteral("施工状況写真"));
        EXPECT_EQ(dlg.m_tabEdit->text(), QStringLiteral("施工状況"));
        dlg.m_cancel->click();
    });
    EXPECT_EQ(dlg.DoModal(), 2);
}
