#pragma once

// Derives the script key from the key material files and hands key and sign first to the engine's
// Lua stack, then to its file utilities. Reports nothing; launch goes on in every case.
void handOverScriptKey();
