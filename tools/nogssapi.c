/* The GSSAPI functions Debian's static libgit2 refers to for HTTP "Negotiate"
 * logins, for a statically linked vyn-tool: Debian ships no static GSSAPI library.
 * vyn-tool reads repositories on disk only and never logs in anywhere, so every
 * call fails as a GSSAPI library without mechanisms would. */
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t OM_uint32;
typedef struct {
    OM_uint32 length;
    void* elements;
} gss_OID_desc;

#define GSS_S_FAILURE (13ul << 16)

static gss_OID_desc no_name_type = {0, NULL};
gss_OID_desc* GSS_C_NT_HOSTBASED_SERVICE = &no_name_type;

static OM_uint32 Fail(OM_uint32* minor) {
    if (minor) *minor = 0;
    return GSS_S_FAILURE;
}

OM_uint32 gss_delete_sec_context(OM_uint32* minor, void* context, void* token) {
    (void)context;
    (void)token;
    if (minor) *minor = 0;
    return 0;
}
OM_uint32 gss_display_status(OM_uint32* minor, OM_uint32 status, int type, void* mech,
                             OM_uint32* more, void* text) {
    (void)status, (void)type, (void)mech, (void)more, (void)text;
    return Fail(minor);
}
OM_uint32 gss_import_name(OM_uint32* minor, void* buffer, void* type, void* name) {
    (void)buffer, (void)type, (void)name;
    return Fail(minor);
}
OM_uint32 gss_indicate_mechs(OM_uint32* minor, void* mechs) {
    (void)mechs;
    return Fail(minor);
}
OM_uint32 gss_init_sec_context(OM_uint32* minor, void* credential, void* context, void* target,
                               void* mech, OM_uint32 flags, OM_uint32 time, void* bindings,
                               void* input, void* actualMech, void* output, OM_uint32* returnFlags,
                               OM_uint32* returnTime) {
    (void)credential, (void)context, (void)target, (void)mech, (void)flags, (void)time,
        (void)bindings;
    (void)input, (void)actualMech, (void)output, (void)returnFlags, (void)returnTime;
    return Fail(minor);
}
OM_uint32 gss_release_buffer(OM_uint32* minor, void* buffer) {
    (void)buffer;
    if (minor) *minor = 0;
    return 0;
}
OM_uint32 gss_release_name(OM_uint32* minor, void* name) {
    (void)name;
    if (minor) *minor = 0;
    return 0;
}
OM_uint32 gss_release_oid_set(OM_uint32* minor, void* set) {
    (void)set;
    if (minor) *minor = 0;
    return 0;
}

#ifdef __cplusplus
}
#endif
