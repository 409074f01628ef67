// Registers the slide, the plain image layer and the slide objects under their stored class names, so that documents
// naming them can be read. Call once before the first document is read (the application does at start;
// tests do in their set-up). Calling it again changes nothing.
#pragma once

void RegisterShowClasses();
