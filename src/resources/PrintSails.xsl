<?xml version="1.0" encoding="UTF-8"?>
<!--
  Sail list: the sail tables of a data document (/ZAN/INPUT as the record
  writes it to its file) as an HTML page, one table per sail kind. The material
  descriptions come from /ZAN/temp/FIELD[@fieldname='MaterialCode']/FLAG.
  Numbers: the column's format, separators translated to /ZAN/@decimalseparator
  and /ZAN/@thousandseparator ("." and "," when not given). Every text of the
  record is written as text (escaped).
-->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:msxsl="urn:schemas-microsoft-com:xslt" exclude-result-prefixes="msxsl">
  <xsl:output method="html" encoding="UTF-8" indent="no"
              doctype-public="-//W3C//DTD HTML 4.01//EN" doctype-system="http://www.w3.org/TR/html4/strict.dtd"/>

  <xsl:variable name="dec">
    <xsl:choose>
      <xsl:when test="string-length(/ZAN/@decimalseparator) &gt; 0"><xsl:value-of select="substring(/ZAN/@decimalseparator, 1, 1)"/></xsl:when>
      <xsl:otherwise>.</xsl:otherwise>
    </xsl:choose>
  </xsl:variable>
  <xsl:variable name="thou">
    <xsl:choose>
      <xsl:when test="/ZAN/@thousandseparator"><xsl:value-of select="substring(/ZAN/@thousandseparator, 1, 1)"/></xsl:when>
      <xsl:otherwise>,</xsl:otherwise>
    </xsl:choose>
  </xsl:variable>
  <xsl:variable name="materials" select="//temp/FIELD[@fieldname='MaterialCode']/FLAG"/>

  <!-- The columns of each listed kind, in the order of the page. -->
  <xsl:variable name="kindsdoc">
    <kind code="main" caption="Mainsails">
      <c f="HB" l="MHB" fmt="###,##0.000" u="length"/>
      <c f="MGT" l="MUW" u="length"/><c f="MGU" l="MTW" u="length"/><c f="MGM" l="MHW" u="length"/>
      <c f="MGL" l="MQW" u="length"/><c f="MSW" l="MSW" u="weight"/>
      <c f="SailArea" l="Area" u="area"/>
    </kind>
    <kind code="jib" caption="Headsails">
      <c f="JH" l="HHB" u="length"/><c f="JGT" l="HUW" u="length"/><c f="JGU" l="HTW" u="length"/>
      <c f="JGM" l="HHW" u="length"/><c f="JGL" l="HQW" u="length"/><c f="LPG" l="HLP" u="length"/>
      <c f="JIBLUFF" l="HLU" u="length"/><c f="Overlap" l="Overlap" fmt="#0%"/>
      <c f="SailArea" l="Area" u="area"/>
      <c f="Flying" l="Fly" kind="fly"/><c f="Battens" l="Btn" kind="bullet"/>
    </kind>
    <kind code="sym_spin" caption="Symmetric Spinnakers">
      <c f="SLU" l="SLU" u="length"/><c f="SLE" l="SLE" u="length"/><c f="SL" l="SL" u="length"/>
      <c f="SMG" l="SHW" u="length"/><c f="SF" l="SFL" u="length"/>
      <c f="SailArea" l="Area" u="area"/>
    </kind>
    <kind code="asym_spin" caption="Asymmetric Spinnakers">
      <c f="SLU" l="SLU" u="length"/><c f="SLE" l="SLE" u="length"/><c f="ASL" l="SL" u="length"/>
      <c f="AMG" l="SHW" u="length"/><c f="ASF" l="SFL" u="length"/><c f="ASKind" l="Kind" kind="text"/>
      <c f="SailArea" l="Area" u="area"/>
    </kind>
    <kind code="mizzen" caption="Mizzen">
      <c f="HBY" l="MHBY" fmt="###,##0.000" u="length"/>
      <c f="MGTY" l="MUWY" u="length"/><c f="MGUY" l="MTWY" u="length"/><c f="MGMY" l="MHWY" u="length"/>
      <c f="MGLY" l="MQWY" u="length"/><c f="MSWY" l="MSWY" u="weight"/>
      <c f="SailArea" l="Area" u="area"/>
    </kind>
    <kind code="mizss" caption="Mizzen Staysails">
      <c f="YSD" l="YSHF" u="length"/><c f="YSMG" l="YSHW" u="length"/><c f="YSF" l="YSFL" u="length"/>
      <c f="Use" l="Use" kind="text"/>
      <c f="SailArea" l="Area" u="area"/>
    </kind>
  </xsl:variable>
  <xsl:variable name="kinds" select="msxsl:node-set($kindsdoc)/kind"/>

  <xsl:variable name="unitsdoc">
    <u entity="length" m="m" i="ft"/>
    <u entity="weight" m="kg" i="lbs"/>
    <u entity="area" m="m²" i="ft²"/>
  </xsl:variable>
  <xsl:variable name="units" select="msxsl:node-set($unitsdoc)/u"/>

  <!-- A number in a format: blank when not a number; "%" is a literal sign
       (the value is not multiplied); a trailing "." prints no separator. -->
  <xsl:template name="number">
    <xsl:param name="value"/>
    <xsl:param name="format"/>
    <xsl:variable name="n" select="number($value)"/>
    <xsl:if test="$n = $n">
      <xsl:variable name="f0">
        <xsl:choose>
          <xsl:when test="string-length($format) = 0">###,##0.00</xsl:when>
          <xsl:otherwise><xsl:value-of select="$format"/></xsl:otherwise>
        </xsl:choose>
      </xsl:variable>
      <xsl:variable name="f1" select="translate($f0, '%', '')"/>
      <xsl:variable name="f2">
        <xsl:choose>
          <xsl:when test="substring($f1, string-length($f1)) = '.'"><xsl:value-of select="substring($f1, 1, string-length($f1) - 1)"/></xsl:when>
          <xsl:otherwise><xsl:value-of select="$f1"/></xsl:otherwise>
        </xsl:choose>
      </xsl:variable>
      <xsl:value-of select="translate(format-number($n, $f2), '.,', concat($dec, $thou))"/>
      <xsl:if test="contains($f0, '%')">%</xsl:if>
    </xsl:if>
  </xsl:template>

  <xsl:template match="/">
    <xsl:apply-templates select="ZAN/INPUT"/>
  </xsl:template>

  <xsl:template match="/ZAN/INPUT">
    <xsl:variable name="input" select="."/>
    <xsl:variable name="metric" select="not(FIELD[@fieldname = 'Metric']/@value = '0')"/>
    <html>
      <head>
        <title>Sail Inventory</title>
        <style type="text/css">
          body { font-family: Tahoma, Arial, sans-serif; font-size: 8pt; }
          .page { width: 190mm; margin: 0 auto; }
          h1 { font-size: 12pt; }
          h2 { font-size: 9pt; margin: 8px 0 2px 0; }
          table { border-collapse: collapse; width: 100%; }
          th { text-align: left; border-bottom: 1px solid #12346e; padding: 0 3px; }
          td { padding: 0 3px; border-bottom: 1px dotted #bbb; vertical-align: top; }
          td.num { text-align: right; }
          td.active { text-align: center; }
          table.yacht td.label { font-weight: bold; width: 25mm; }
          svg.sail { width: 25mm; height: 25mm; }
          svg.sail path, svg.sail polyline, svg.sail line { fill: none; stroke: #1e5ab4; stroke-width: 8; }
          svg.sail .outline { fill: #1e5ab4; fill-opacity: 0.12; }
          svg.sail text { font-size: 120px; fill: #333; stroke: none; }
        </style>
      </head>
      <body>
        <div class="page">
          <h1>Sail Inventory</h1>
          <table class="yacht">
            <tr><td class="label">Yacht Name</td><td><xsl:value-of select="FIELD[@fieldname = 'YachtName']/@value"/></td></tr>
            <tr><td class="label">Sail No</td><td><xsl:value-of select="FIELD[@fieldname = 'SailNo']/@value"/></td></tr>
            <tr><td class="label">Class</td><td><xsl:value-of select="FIELD[@fieldname = 'Class']/@value"/></td></tr>
            <tr><td class="label">Owner</td><td><xsl:value-of select="FIELD[@fieldname = 'Owner']/@value"/></td></tr>
          </table>
          <xsl:for-each select="$kinds">
            <xsl:variable name="kind" select="."/>
            <xsl:variable name="rows" select="$input/SAILS/SAIL[@SailCode = $kind/@code]/RECORD"/>
            <xsl:if test="$rows">
              <h2><xsl:value-of select="@caption"/></h2>
              <table class="sails" id="sails-{@code}">
                <tr>
                  <th>Id</th><th>Active</th>
                  <xsl:for-each select="c">
                    <th>
                      <xsl:value-of select="@l"/>
                      <xsl:if test="@u">
                        <xsl:variable name="u" select="$units[@entity = current()/@u]"/>
                        <xsl:text> (</xsl:text>
                        <xsl:choose>
                          <xsl:when test="$metric"><xsl:value-of select="$u/@m"/></xsl:when>
                          <xsl:otherwise><xsl:value-of select="$u/@i"/></xsl:otherwise>
                        </xsl:choose>
                        <xsl:text>)</xsl:text>
                      </xsl:if>
                    </th>
                  </xsl:for-each>
                  <th>Measurer</th><th>Date</th><th>Manufacturer</th><th>Material</th><th>Comment</th>
                  <xsl:if test="$rows/svg"><th>Figure</th></xsl:if>
                </tr>
                <xsl:for-each select="$rows">
                  <xsl:sort select="number(FIELD[@fieldname = 'Active']/@value = '1')" data-type="number" order="descending"/>
                  <xsl:sort select="FIELD[@fieldname = 'SailArea']/@value" data-type="number" order="descending"/>
                  <xsl:variable name="row" select="."/>
                  <tr class="sail">
                    <td><xsl:value-of select="FIELD[@fieldname = 'SailId']/@value"/></td>
                    <td class="active"><xsl:if test="FIELD[@fieldname = 'Active']/@value = '1'">&#8226;</xsl:if></td>
                    <xsl:for-each select="$kind/c">
                      <xsl:variable name="v" select="$row/FIELD[@fieldname = current()/@f]/@value"/>
                      <xsl:choose>
                        <xsl:when test="@kind = 'fly'">
                          <td>
                            <xsl:choose>
                              <xsl:when test="$v = '1'">Yes</xsl:when>
                              <xsl:when test="$v = '0'">No</xsl:when>
                              <xsl:when test="$v = '2'">Inner</xsl:when>
                            </xsl:choose>
                          </td>
                        </xsl:when>
                        <xsl:when test="@kind = 'bullet'">
                          <td class="active"><xsl:if test="$v = '1'">&#8226;</xsl:if></td>
                        </xsl:when>
                        <xsl:when test="@kind = 'text'">
                          <td><xsl:value-of select="$v"/></td>
                        </xsl:when>
                        <xsl:otherwise>
                          <td class="num">
                            <xsl:call-template name="number">
                              <xsl:with-param name="value" select="$v"/>
                              <xsl:with-param name="format" select="@fmt"/>
                            </xsl:call-template>
                          </td>
                        </xsl:otherwise>
                      </xsl:choose>
                    </xsl:for-each>
                    <td><xsl:value-of select="FIELD[@fieldname = 'Measurer']/@value"/></td>
                    <td>
                      <!-- dd/mm/yyyy from the file's date text -->
                      <xsl:variable name="d" select="FIELD[@fieldname = 'MeasDate']/@value"/>
                      <xsl:if test="string-length($d) &gt;= 10">
                        <xsl:value-of select="concat(substring($d, 9, 2), '/', substring($d, 6, 2), '/', substring($d, 1, 4))"/>
                      </xsl:if>
                    </td>
                    <td><xsl:value-of select="FIELD[@fieldname = 'Manufacturer']/@value"/></td>
                    <td>
                      <xsl:variable name="code" select="FIELD[@fieldname = 'MaterialCode']/@value"/>
                      <xsl:variable name="flag" select="$materials[@value = $code]"/>
                      <xsl:choose>
                        <xsl:when test="$flag"><xsl:value-of select="$flag[1]/@description"/></xsl:when>
                        <xsl:otherwise><xsl:value-of select="$code"/></xsl:otherwise>
                      </xsl:choose>
                    </td>
                    <td><xsl:value-of select="FIELD[@fieldname = 'Comment']/@value"/></td>
                    <xsl:if test="$rows/svg"><td class="figure"><xsl:call-template name="figure"/></td></xsl:if>
                  </tr>
                </xsl:for-each>
              </table>
            </xsl:if>
          </xsl:for-each>
        </div>
      </body>
    </html>
  </xsl:template>

  <!-- A sail's figure, when the row carries one: its svg rebuilt element by
       element (drawing elements and their presentation attributes only). -->
  <xsl:template match="*" mode="svg">
    <xsl:if test="contains(' svg g path polyline polygon line circle ellipse rect text tspan title ', concat(' ', local-name(), ' '))">
      <xsl:element name="{local-name()}">
        <xsl:for-each select="@*">
          <xsl:if test="not(starts-with(translate(local-name(), 'ON', 'on'), 'on')) and not(contains(local-name(), 'href')) and not(local-name() = 'style')">
            <xsl:attribute name="{local-name()}"><xsl:value-of select="."/></xsl:attribute>
          </xsl:if>
        </xsl:for-each>
        <xsl:apply-templates select="node()" mode="svg"/>
      </xsl:element>
    </xsl:if>
  </xsl:template>
  <xsl:template match="text()" mode="svg"><xsl:value-of select="."/></xsl:template>

  <xsl:template name="figure">
    <xsl:for-each select="svg[1]">
      <svg class="sail" preserveAspectRatio="xMidYMid meet">
        <xsl:for-each select="@viewBox | @sail | @error"><xsl:attribute name="{local-name()}"><xsl:value-of select="."/></xsl:attribute></xsl:for-each>
        <xsl:apply-templates select="node()" mode="svg"/>
      </svg>
    </xsl:for-each>
  </xsl:template>

</xsl:stylesheet>
