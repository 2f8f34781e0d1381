/*
 * Runs libcurl's global initialisation once, through a function-local static's initialiser.
 */
#include "CurlGlobal.h"

#include <curl/curl.h>

void CurlGlobal::ensureInitialised() {
    static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)result;
}
