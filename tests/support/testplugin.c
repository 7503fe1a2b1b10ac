/* A plug-in of one element that does nothing, to check that an installed
 * plug-in reaches the running program at once. */
#include <gst/gst.h>

typedef struct {
  GstElement parent;
} TessivoTestElement;

typedef struct {
  GstElementClass parent_class;
} TessivoTestElementClass;

G_DEFINE_TYPE(TessivoTestElement, tessivo_test_element, GST_TYPE_ELEMENT)

static void tessivo_test_element_class_init(TessivoTestElementClass* klass) {
  gst_element_class_set_static_metadata(GST_ELEMENT_CLASS(klass), "Tessivo test element", "Generic",
                                        "Does nothing", "Tessivo");
}

static void tessivo_test_element_init(TessivoTestElement* self) { (void)self; }

static gboolean plugin_init(GstPlugin* plugin) {
  return gst_element_register(plugin, "tessivotestelement", GST_RANK_NONE, tessivo_test_element_get_type());
}

#define PACKAGE "tessivo-tests"
GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, tessivotest, "A test plug-in", plugin_init, "0.0.1", "LGPL",
                  "tessivo-tests", "https://tessivo.example.org/")
