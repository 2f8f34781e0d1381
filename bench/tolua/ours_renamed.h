#pragma once

// Built into our runtime's sources for the benchmark only, so they link beside Debian's libtolua++.
#define tolua_open ours_tolua_open
#define tolua_usertype ours_tolua_usertype
#define tolua_module ours_tolua_module
#define tolua_beginmodule ours_tolua_beginmodule
#define tolua_endmodule ours_tolua_endmodule
#define tolua_cclass ours_tolua_cclass
#define tolua_function ours_tolua_function
#define tolua_pushusertype ours_tolua_pushusertype
#define tolua_tousertype ours_tolua_tousertype
#define tolua_isusertype ours_tolua_isusertype
