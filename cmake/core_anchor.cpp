// Keeps kavro_core non-empty while folders fill.
