#include "kittest.h"
#include "modaldialog.h"

#include <QCloseEvent>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A dialog whose set-up can refuse and whose close result can be chosen, counting its set-ups.
class ProbeDialog : public CModalDialog
{
public:
    using CModalDialog::SetCloseResult;
    using CModalDialog::SetInitFailResult;

    bool m_refuseInit = false;
    int m_inits = 0;
    bool m_shown = false;

protected:
    bool OnInitDialog() override
    {
        ++m_inits;
        return !m_refuseInit;
    }
    void showEvent(QShowEvent* event) override
    {
        m_shown = true;
        CModalDialog::showEvent(event);
    }
};

TEST(ModalDialog, ResultCodeOfEachWayToEnd)
{
    struct Case
    {
        const char* name;
        int closeResult; // 0: the default
        std::function<void(ProbeDialog&)> end;
        int expected;
    } cases[] = {
        {"accept", 0, [](ProbeDialog& d) { d.accept(); }, IDOK},
        {"Escape", 0, [](ProbeDialog& d) { KitTest::Key(&d, Qt::Key_Escape); }, IDCANCEL},
        {"title-bar close", 0, [](ProbeDialog& d) { d.close(); }, IDCANCEL},
        {"cancel button", 0, [](ProbeDialog& d) { d.reject(); }, IDCANCEL},
        {"EndDialog code", 0, [](ProbeDialog& d) { d.EndDialog(IDBACK); }, IDBACK},
        {"EndDialog 0", 0, [](ProbeDialog& d) { d.EndDialog(0); }, 0},
        {"Escape, chosen close result", IDBACK, [](ProbeDialog& d) { KitTest::Key(&d, Qt::Key_Escape); },
         IDBACK},
        {"close, chosen close result", IDBACK, [](ProbeDialog& d) { d.close(); }, IDBACK},
        {"accept, chosen close result", IDBACK, [](ProbeDialog& d) { d.accept(); }, IDOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeDialog dialog;
        if (c.closeResult)
            dialog.SetCloseResult(c.closeResult);
        QTimer::singleShot(0, &dialog, [&] { c.end(dialog); });
        EXPECT_EQ(dialog.DoModal(), c.expected);
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST(ModalDialog, SetUpRunsOnceAndARefusalEndsWithoutShowing)
{
    ProbeDialog dialog;
    for (int run = 0; run < 2; ++run) {
        QTimer::singleShot(0, &dialog, [&] { dialog.accept(); });
        EXPECT_EQ(dialog.DoModal(), IDOK);
    }
    EXPECT_EQ(dialog.m_inits, 1);

    ProbeDialog refused;
    refused.m_refuseInit = true;
    EXPECT_EQ(refused.DoModal(), IDCANCEL);
    refused.SetInitFailResult(IDBACK);
    EXPECT_EQ(refused.DoModal(), IDBACK); // a refused set-up is tried again on the next run
    EXPECT_EQ(refused.m_inits, 2);
    EXPECT_FALSE(refused.m_shown);
}

} // namespace
