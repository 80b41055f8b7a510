// Keeps kavro_ui non-empty while folders fill.
