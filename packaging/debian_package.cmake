# The Debian package that ./package.sh builds with CPack's DEB generator. The install rules
# alone decide what goes in; dpkg-shlibdeps reads the installed binaries for the library
# dependencies, so the Depends field follows whatever the build links. The package has no
# maintainer scripts: dpkg's triggers refresh the menu and icon caches on their own.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantrell-planner)
# All four parts: CPack would otherwise drop the fourth.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vantrell Planner developers")
set(CPACK_PACKAGE_CONTACT "${VANTRELL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "planner for weekly gold and silver purchases")
# Wrapped by hand: Debian tools want description lines of at most 80 characters.
set(CPACK_PACKAGE_DESCRIPTION [=[
Vantrell Planner helps one private investor build a portfolio of gold, silver
and cash with a fixed weekly contribution. It keeps the investment policy and
the ledger in a local SQLite database and recommends each week how much to
spend on each metal at spot price plus the dealer's premium, never selling and
never going below the cash floor.

It imports the dealer's trade-history CSV files without duplicating rows,
shows live quotes from its market data service with a local cache, records
Friday weekly closes and draws performance and candlestick charts.

The package also holds vantrell-market-service, a local stand-in of the market
data service that answers from a synthetic price history.]=])

set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Folders made by the install rules get the modes Debian expects whatever the umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# vantrell-planner_<version>_<architecture>.deb
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
