// The boxes of one user action: between BeginWarnBatch and the matching EndWarnBatch (nested
// pairs count as one; the window's thread) the warning boxes of the sink are held, and the
// outermost end shows them in one box, each text once with the number of its repeats.
// FlushWarnBatch shows what is held so far (before a question). The log still gets every warning.
#pragma once

void BeginWarnBatch();
void EndWarnBatch();
void FlushWarnBatch();
