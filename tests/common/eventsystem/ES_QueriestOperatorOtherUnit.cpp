// A second unit that includes the operator header: its own table.
#include "common/eventsystem/ES_QueriestOperator.h"

const ES_QueriestOperator* const* OtherUnitQueriestOperators() { return g_QueriestOperatorTable; }
