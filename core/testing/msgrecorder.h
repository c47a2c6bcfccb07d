#pragma once
// Stands in for the person in front of the message box: records every message and gives scripted answers.

#include "appmsgbox.h"

#include <QList>

class CMsgRecorder
{
public:
    CMsgRecorder();   // installs itself
    ~CMsgRecorder();  // puts back the handler it replaced

    // Answers given to the next messages, in order; when none are left the default button answers.
    void Answer(int result) { m_answers.append(result); }
    void Answer(std::initializer_list<int> results) { m_answers.append(QList<int>(results)); }

    const QList<MsgBoxRequest>& Messages() const { return m_messages; }
    qsizetype Count() const { return m_messages.size(); }
    QString LastText() const { return m_messages.isEmpty() ? QString() : m_messages.last().text; }
    QString LastCaption() const { return m_messages.isEmpty() ? QString() : m_messages.last().caption; }
    void Clear() { m_messages.clear(); }

private:
    int handle(const MsgBoxRequest& request);

    QList<MsgBoxRequest> m_messages;
    QList<int> m_answers;
    MsgBoxHandler m_previous;
};
