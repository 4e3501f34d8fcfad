#pragma once
// Written by scripts/make-outreach-kinds.py from workbench/registry/data/outreach-kinds.json; do not edit.
// The outreach log's CHECK lists as SQL text, spliced into its schema.

#define TAVRIN_OUTREACH_KIND_SQL_LIST \
  "'contacted', 'letter_sent', 'scheduled', 'declined', 'deferred', 'completed_elsewhere', 'note'"
#define TAVRIN_OUTREACH_LONGEST_TEXT_SQL "1000"
