/*
 * Swaps itself in as the message box handler for its lifetime; the handler holds this, so nested
 * recorders must end in reverse order.
 */
#include "msgrecorder.h"

CMsgRecorder::CMsgRecorder()
{
    m_previous = SetMsgBoxHandler([this](const MsgBoxRequest& r) { return handle(r); });
}

CMsgRecorder::~CMsgRecorder()
{
    SetMsgBoxHandler(m_previous);
}

int CMsgRecorder::handle(const MsgBoxRequest& request)
{
    // Recorded before answering, so a message answered by default is kept too.
    m_messages.append(request);
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    return DefaultMsgBoxResult(request.type, request.buttons);
}
