#pragma once
// Tool tips for windows; a tool added without text shows its window's caption.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <vector>

class QZToolTipCtrl : public QObject
{
    Q_OBJECT
public:
    explicit QZToolTipCtrl(QObject* parent = nullptr);

    // Gives `wnd` the tip `text`, or its own caption (at most 254 characters) when `text` is null.
    // A rectangle limits the tip to that part of the window.
    bool AddTool(QWidget* wnd, const QString* text, const QRect* rect = nullptr, int id = 0);
    // The tip `wnd` shows at `pt` (its own coordinates); empty when none.
    QString TipAt(const QWidget* wnd, QPoint pt) const;

    static constexpr int kMaxCaption = 254;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Tool
    {
        QPointer<QWidget> wnd;
        QString text;
        QRect rect;
        int id;
    };
    std::vector<Tool> m_tools;
};

// A window's caption as the system reads it: a button's or label's text, else the window title.
QString WindowCaption(const QWidget* wnd);
