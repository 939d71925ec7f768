#pragma once
// Makes the CAD view the view of every project window from now on: its
// window in the page, the page toolbar of its mode shown, its commands in
// the page's command table.

void InstallCADViewFactory();
