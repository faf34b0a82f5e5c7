// The data-callback registrar the UI application hands to the 2-D system:
// it registers the primers that serve the data-binding database's fields.
// Least form: the placeholder primer (field index 1) and the system
// dialogs' fields (nds_system) are registered; no other field serves game
// data yet, so items bound to them keep their loaded values.
#pragma once

class cVI2_CBRegistry;
class cNDS_Query;

// Always true; the registrations' own results are not checked.
bool NDS_MasterRegister(cVI2_CBRegistry& reg);
// The placeholder primer: the game serves nothing for its field (0).
int NDSPRIMER_Placeholder(cNDS_Query* pQuery);
