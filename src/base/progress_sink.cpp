// Progress reports through an optional sink.
#include "base/progress_sink.h"

// Forwards progress to whichever hooks are set, handing each one the sink's own context, so a sink
// may fill in only some of them.
void ProgressSink_setTitle(const ProgressSink* sink, const char* title)
{
    if (sink && sink->setTitle) sink->setTitle(sink->context, title);
}

void ProgressSink_setText(const ProgressSink* sink, const char* text)
{
    if (sink && sink->setText) sink->setText(sink->context, text);
}

void ProgressSink_setPercent(const ProgressSink* sink, int percent)
{
    if (sink && sink->setPercent) sink->setPercent(sink->context, percent);
}
