// The class registration of the library unit "XXml": the XML object
// streams. Their code lives in the stream library.
#pragma once

// Hands the unit's class records (XXmlObjectOut, XXmlObjectIn) to the class
// manager, in the unit's order. The application calls it with the other
// units' routines before the engine starts.
void QebXmlRegisterClasses();
